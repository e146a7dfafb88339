// SPDX-License-Identifier: MIT
// The extension in a real headless Chromium, with the built vexel-open as its
// native-messaging host (a manifest in the test's profile) and the running
// vexel behind it (tests/e2e/browser_handover.sh starts it and passes its
// folders in). A page is served on loopback:
// - a vexel that does not answer: the host says so, and the browser's own
//   download goes on;
// - the context menu's path: a link reaches vexel's engine with its referer;
//   links Vexel never takes are refused before and inside the host;
// - capture on: a download from the page is handed over, vexel's engine
//   fetches it with the page as referer, the page's cookie and the browser's
//   user agent, and the browser keeps no download of its own.
'use strict';

const assert = require('node:assert');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');

// Chromium passes the host's standard error on to its own, which Playwright
// prints as its "pw:browser" debug output; that is kept here to read.
let browserOutput = '';
process.env.DEBUG = 'pw:browser';
const writeError = process.stderr.write.bind(process.stderr);
process.stderr.write = (chunk, ...rest) => {
  browserOutput += chunk.toString();
  return process.env.VEXEL_SHOW_BROWSER ? writeError(chunk, ...rest) : true;
};
const { chromium } = require(path.join(process.env.VEXEL_BROWSER_DIR, 'node_modules/playwright-core'));

const extension = path.join(process.env.VEXEL_BROWSER_DIR, 'extension');
const forwarder = path.join(process.env.VEXEL_BIN, 'vexel-open');
const downloadDir = process.env.VEXEL_DOWNLOAD_DIR;
const vexelRuntime = process.env.XDG_RUNTIME_DIR;
const chromiumBinary = '/usr/lib/chromium/chromium';
const chromiumOrigin = 'chrome-extension://eagmcapiiabpomkdkjlbfjehgkkkfaef/';

async function waitFor(what, check, seconds = 20) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const value = await check();
    if (value) {
      return value;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${what}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// Serves a page that sets a cookie and links two files; keeps every file
// request's headers.
async function startServer() {
  const requests = [];
  const server = http.createServer((request, response) => {
    if (request.url.startsWith('/file') || request.url.startsWith('/menu')) {
      requests.push({ url: request.url, headers: request.headers });
      response.writeHead(200, {
        'Content-Type': 'application/octet-stream',
        'Content-Disposition': `attachment; filename="${request.url.slice(1)}"`,
      });
      response.end(`bytes of ${request.url}\n`.repeat(100));
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html', 'Set-Cookie': 'session=abc; Path=/' });
    response.end('<a id="kept" href="/file-kept.bin">file</a> <a id="taken" href="/file-taken.bin">file</a>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, requests, base: `http://127.0.0.1:${server.address().port}` };
}

async function launch(profile, home, runtime) {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumBinary,
    headless: true,
    acceptDownloads: true,
    args: [
      '--headless=new',
      '--no-sandbox',
      `--disable-extensions-except=${extension}`,
      `--load-extension=${extension}`,
    ],
    env: { ...process.env, HOME: home, XDG_RUNTIME_DIR: runtime },
  });
  const worker = context.serviceWorkers()[0] ??
    await context.waitForEvent('serviceworker', { timeout: 20000 });
  assert.ok(worker.url().startsWith(chromiumOrigin), worker.url());
  await worker.evaluate(() => chrome.storage.local.set({ captureDownloads: true }));
  const page = await context.newPage();
  return { context, worker, page };
}

// Opens the page and clicks a link, with the downloads left to the browser:
// Playwright takes them over otherwise, and the browser then asks no
// extension for a file name.
async function clickDownload(session, base, id) {
  await session.page.goto(`${base}/`);
  const cdp = await session.context.newCDPSession(session.page);
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'default' });
  await session.page.click(`#${id}`);
}

const browserDownloads = (worker) => worker.evaluate(() => chrome.downloads.search({}));

// No vexel answers (its lock is held, its socket is missing): the host waits
// for it, then refuses, and the browser downloads the file itself.
async function refusedDownloadGoesOn(sandbox, profile, base) {
  const runtime = path.join(sandbox, 'stuck-runtime');
  fs.mkdirSync(path.join(runtime, 'vexel'), { recursive: true, mode: 0o700 });
  const lock = path.join(runtime, 'vexel/vexel.lock');
  fs.writeFileSync(lock, '');
  const holder = childProcess.spawn('flock', [lock, 'sleep', '120'], { stdio: 'ignore' });
  const home = path.join(sandbox, 'home');
  const session = await launch(profile, home, runtime);
  try {
    await clickDownload(session, base, 'kept');
    const [item] = await waitFor('the browser to download the refused file', async () => {
      const items = await browserDownloads(session.worker);
      return items.length === 1 && items[0].state !== 'in_progress' && items;
    }, 40);
    assert.strictEqual(item.state, 'complete');
    assert.strictEqual(item.filename, path.join(home, 'Downloads/file-kept.bin'));
  } finally {
    await session.context.close();
    holder.kill();
  }
}

async function main() {
  if (!fs.existsSync(chromiumBinary)) {
    console.log(`SKIP: no ${chromiumBinary}`);
    process.exit(77);
  }
  const sandbox = fs.mkdtempSync(path.join(os.tmpdir(), 'vexel-chromium-'));
  const profile = path.join(sandbox, 'profile');
  for (const dir of ['home', path.join(profile, 'NativeMessagingHosts')]) {
    fs.mkdirSync(path.resolve(sandbox, dir), { recursive: true, mode: 0o700 });
  }
  fs.writeFileSync(
    path.join(profile, 'NativeMessagingHosts/io.github.vexel.vexel.json'),
    JSON.stringify({
      name: 'io.github.vexel.vexel',
      description: 'Vexel download manager',
      path: forwarder,
      type: 'stdio',
      allowed_origins: [chromiumOrigin],
    }));
  const { server, requests, base } = await startServer();
  // Requests the browser itself made carry its fetch metadata; the engine's do not.
  const engineRequests = (url) => {
    const found = requests.filter(
      (request) => request.url === url && !request.headers['sec-fetch-mode']);
    return found.length > 0 && found;
  };
  let session;
  try {
    await refusedDownloadGoesOn(sandbox, profile, base);
    session = await launch(profile, path.join(sandbox, 'home'), vexelRuntime);
    const userAgent = await session.page.evaluate(() => navigator.userAgent);

    // The context menu's path.
    const answer = await session.worker.evaluate(
      (link) => sendToVexel(link), { url: `${base}/menu.iso`, referer: `${base}/page.html` });
    assert.deepStrictEqual(answer, { ok: true });
    const [menu] = await waitFor('the engine to fetch the menu link', () => engineRequests('/menu.iso'));
    assert.strictEqual(menu.headers.referer, `${base}/page.html`);
    for (const url of ['file:///etc/passwd', 'javascript:alert(1)']) {
      const refused = await session.worker.evaluate((link) => sendToVexel(link), { url });
      assert.strictEqual(refused.ok, false, url);
    }
    // From the menu, a refusal is shown to the user.
    const menuRefused = await session.worker.evaluate(async () => {
      await downloadFromMenu({ menuItemId: 'vexel-download', linkUrl: 'file:///etc/passwd' });
      return Object.keys(await chrome.notifications.getAll()).length;
    });
    assert.strictEqual(menuRefused, 1);

    // Capture on: the browser's download goes to vexel.
    await clickDownload(session, base, 'taken');
    const [taken] = await waitFor('the engine to fetch the captured download',
      () => engineRequests('/file-taken.bin'));
    assert.strictEqual(taken.headers.referer, `${base}/`);
    assert.strictEqual(taken.headers.cookie, 'session=abc');
    assert.strictEqual(taken.headers['user-agent'], userAgent);
    const copy = path.join(downloadDir, 'file-taken.bin');
    await waitFor('the engine to save the file', () => fs.existsSync(copy) &&
      !fs.existsSync(`${copy}.aria2`) && fs.statSync(copy).size === 'bytes of /file-taken.bin\n'.length * 100);
    await waitFor('the browser to drop its download entry', async () => {
      const items = await browserDownloads(session.worker);
      return items.every((item) => item.url !== `${base}/file-taken.bin`);
    });
    assert.ok(!fs.existsSync(path.join(sandbox, 'home/Downloads/file-taken.bin')));
  } catch (error) {
    writeError(`browser output:\n${browserOutput}\n`);
    throw error;
  } finally {
    await session?.context.close();
    server.close();
    fs.rmSync(sandbox, { recursive: true, force: true });
  }
  console.log('chromium_extension: ok');
}

main().catch((error) => {
  writeError(`FAIL: ${error.stack ?? error}\n`);
  process.exit(1);
});
