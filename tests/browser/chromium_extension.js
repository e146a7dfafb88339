// SPDX-License-Identifier: MIT
// The extension in a real headless Chromium, talking to the built vexel-open
// through a host manifest in the test's profile: a link sent the way the
// context menu sends it, and a download on a loopback page captured, each
// reach the host with their URL, referer and file name. The host cannot hand
// links over yet, so it refuses, and the browser's own download must then go on.
// A fake host that accepts stands in for a Vexel that takes the link: then the
// browser's download is cancelled.
'use strict';

const assert = require('node:assert');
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

async function main() {
  if (!fs.existsSync(chromiumBinary)) {
    console.log(`SKIP: no ${chromiumBinary}`);
    process.exit(77);
  }
  const sandbox = fs.mkdtempSync(path.join(os.tmpdir(), 'vexel-chromium-'));
  const profile = path.join(sandbox, 'profile');
  for (const dir of ['home', 'runtime', path.join(profile, 'NativeMessagingHosts')]) {
    fs.mkdirSync(path.resolve(sandbox, dir), { recursive: true, mode: 0o700 });
  }
  // The browser reads the manifest each time it starts the host.
  const useHost = (host) => fs.writeFileSync(
    path.join(profile, 'NativeMessagingHosts/io.github.vexel.vexel.json'),
    JSON.stringify({
      name: 'io.github.vexel.vexel',
      description: 'Vexel download manager',
      path: host,
      type: 'stdio',
      allowed_origins: [chromiumOrigin],
    }));
  useHost(forwarder);
  const fakeHostLog = path.join(sandbox, 'fake-host.log');

  const server = http.createServer((request, response) => {
    if (request.url.startsWith('/file')) {
      response.writeHead(200, {
        'Content-Type': 'application/octet-stream',
        'Content-Disposition': `attachment; filename="${request.url.slice(1)}"`,
      });
      response.end('x'.repeat(1000));
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html', 'Set-Cookie': 'session=abc; Path=/' });
    response.end('<a id="get" href="/file.bin">file</a> <a id="taken" href="/file2.bin">file</a>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;

  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumBinary,
    headless: true,
    args: [
      '--headless=new',
      '--no-sandbox',
      `--disable-extensions-except=${extension}`,
      `--load-extension=${extension}`,
    ],
    env: {
      ...process.env,
      HOME: path.join(sandbox, 'home'),
      VEXEL_FAKE_HOST_LOG: fakeHostLog,
      XDG_RUNTIME_DIR: path.join(sandbox, 'runtime'),
    },
  });
  try {
    const worker = context.serviceWorkers()[0] ??
      await context.waitForEvent('serviceworker', { timeout: 20000 });
    assert.ok(worker.url().startsWith(chromiumOrigin), worker.url());

    // The context menu's path: the host runs and gives its answer.
    const answer = await worker.evaluate(
      (link) => sendToVexel(link),
      { url: `${base}/menu.iso`, referer: `${base}/page.html` });
    assert.deepStrictEqual(answer, { ok: false, error: 'this build cannot hand links over yet' });
    await waitFor('the host to log the menu link',
      () => browserOutput.includes(`link from the browser: ${base}/menu.iso (referer ${base}/page.html, file name none)`));

    // The download capture: on in the options, then a download from a page.
    await worker.evaluate(() => chrome.storage.local.set({ captureDownloads: true }));
    const page = await context.newPage();
    await page.goto(`${base}/`);
    // Playwright takes the downloads over, and the browser then asks no
    // extension for a file name: give them back to the browser.
    const cdp = await context.newCDPSession(page);
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'default' });
    await page.click('#get');
    await waitFor('the host to log the captured download',
      () => browserOutput.includes(
        `link from the browser: ${base}/file.bin (referer ${base}/, file name file.bin)`));
    // Vexel did not take it, so the browser's download was not cancelled.
    const [item] = await waitFor('the download to end', async () => {
      const items = await worker.evaluate(() => chrome.downloads.search({}));
      return items.length === 1 && items[0].state !== 'in_progress' && items;
    });
    assert.strictEqual(item.state, 'complete');
    assert.strictEqual(item.filename, path.join(sandbox, 'home/Downloads/file.bin'));
    assert.strictEqual(fs.statSync(item.filename).size, 1000);

    // Accepted: the browser's download is cancelled and leaves no entry.
    useHost(path.join(__dirname, 'fake_accepting_host.py'));
    await page.click('#taken');
    const sent = await waitFor('the fake host to get the link',
      () => fs.existsSync(fakeHostLog) && fs.readFileSync(fakeHostLog, 'utf8'));
    const request = JSON.parse(sent.trim());
    assert.strictEqual(request.url, `${base}/file2.bin`);
    assert.strictEqual(request.referer, `${base}/`);
    assert.strictEqual(request.fileName, 'file2.bin');
    assert.strictEqual(request.cookie, 'session=abc');
    assert.strictEqual(request.userAgent, await page.evaluate(() => navigator.userAgent));
    await waitFor('the download entry to go', async () => {
      const items = await worker.evaluate(() => chrome.downloads.search({}));
      return items.length === 1 && items[0].url === `${base}/file.bin`;
    });
    assert.ok(!fs.existsSync(path.join(sandbox, 'home/Downloads/file2.bin')));
  } catch (error) {
    writeError(`browser output:\n${browserOutput}\n`);
    throw error;
  } finally {
    await context.close();
    server.close();
    fs.rmSync(sandbox, { recursive: true, force: true });
  }
  console.log('chromium_extension: ok');
}

main().catch((error) => {
  writeError(`FAIL: ${error.stack ?? error}\n`);
  process.exit(1);
});
