// SPDX-License-Identifier: MIT
// The context-menu entry and the optional capture of every browser download.
// Both send the link to Vexel's native-messaging host and only trust its answer.
'use strict';

// Chromium runs this file alone as a service worker; Firefox loads links.js
// before it from the manifest.
if (typeof importScripts === 'function') {
  importScripts('links.js');
}

const api = globalThis.browser ?? globalThis.chrome;
const MENU_ID = 'vexel-download';

async function cookiesFor(url) {
  try {
    return await api.cookies.getAll({ url });
  } catch (error) {
    // A link the cookies API does not take (ftp:, magnet:) has none.
    return [];
  }
}

// Vexel's answer, {ok, error}; a host that cannot be started is an error too.
async function sendToVexel(link) {
  if (!isSupportedLink(link.url)) {
    return { ok: false, error: 'not a link Vexel takes' };
  }
  const request = addRequest({
    ...link,
    cookies: await cookiesFor(link.url),
    userAgent: navigator.userAgent,
  });
  try {
    const answer = await api.runtime.sendNativeMessage(VEXEL_HOST, request);
    return answer && answer.ok === true ? answer : { ok: false, error: answer?.error ?? 'no answer' };
  } catch (error) {
    return { ok: false, error: String(error?.message ?? error) };
  }
}

function report(answer, url) {
  if (!answer.ok) {
    console.warn(`Vexel did not take ${url}: ${answer.error}`);
  }
}

api.runtime.onInstalled.addListener(() => {
  api.contextMenus.create({
    id: MENU_ID,
    title: api.i18n.getMessage('menuDownload'),
    contexts: ['link', 'image', 'video', 'audio', 'selection'],
  });
});

// The user asked for this link: a refusal is shown, not only logged.
async function downloadFromMenu(info) {
  const url = (info.linkUrl ?? info.srcUrl ?? info.selectionText ?? '').trim();
  const answer = await sendToVexel({ url, referer: info.frameUrl ?? info.pageUrl });
  report(answer, url);
  if (!answer.ok) {
    await api.notifications.create({
      type: 'basic',
      iconUrl: 'icons/vexel-48.png',
      title: api.i18n.getMessage('extensionName'),
      message: api.i18n.getMessage('menuRefused', [url, answer.error]),
    });
  }
  return answer;
}

api.contextMenus.onClicked.addListener((info) => {
  if (info.menuItemId === MENU_ID) {
    downloadFromMenu(info);
  }
});

async function captureEnabled() {
  const { captureDownloads } = await api.storage.local.get({ captureDownloads: false });
  return captureDownloads === true;
}

// The browser's download goes only once Vexel has taken the link.
async function handOverDownload(item, fileName) {
  const url = item.finalUrl || item.url;
  const answer = await sendToVexel({ url, referer: item.referrer, fileName });
  report(answer, url);
  if (answer.ok) {
    await api.downloads.cancel(item.id).catch(() => {});
    await api.downloads.erase({ id: item.id }).catch(() => {});
  }
  return answer.ok;
}

if (api.downloads.onDeterminingFilename) {
  // Chromium: the suggested file name is known here, not yet in onCreated.
  api.downloads.onDeterminingFilename.addListener((item, suggest) => {
    captureEnabled()
      .then((enabled) => (enabled && isSupportedLink(item.finalUrl || item.url)
        ? handOverDownload(item, item.filename)
        : false))
      .then((handedOver) => {
        if (!handedOver) {
          suggest();
        }
      });
    // The answer comes later.
    return true;
  });
} else {
  api.downloads.onCreated.addListener(async (item) => {
    if (await captureEnabled() && isSupportedLink(item.finalUrl || item.url)) {
      await handOverDownload(item, item.filename);
    }
  });
}
