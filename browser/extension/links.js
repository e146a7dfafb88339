// SPDX-License-Identifier: MIT
// What the extension sends to Vexel's native-messaging host, kept free of
// browser calls so that node can test it.
'use strict';

const VEXEL_HOST = 'io.github.vexel.vexel';

// The links the engine fetches; the host refuses anything else, so there is
// no point in asking.
const SUPPORTED_LINK = /^(?:(?:https?|s?ftp):\/\/[^\s/]\S*|magnet:\?\S+)$/i;

function isSupportedLink(text) {
  return typeof text === 'string' && SUPPORTED_LINK.test(text.trim());
}

// The browser's cookies for a link, each with the scope it was set for, so
// that Vexel sends it only where the browser would (also after a redirect).
// A cookie that could not go in a header is left out.
function scopedCookies(cookies) {
  const fits = (text) => typeof text === 'string' && !/[\x00-\x1f\x7f;]/.test(text);
  return cookies
    .filter((cookie) => fits(cookie.name) && cookie.name !== '' && !cookie.name.includes('=') &&
      fits(cookie.value) && fits(cookie.domain) && cookie.domain !== '' && fits(cookie.path))
    .map(({ name, value, domain, path, hostOnly, secure }) =>
      ({ name, value, domain, path, hostOnly: hostOnly === true, secure: secure === true }));
}

// Only the last part of a path: the host takes a plain file name.
function plainFileName(path) {
  const name = (path || '').split(/[\\/]/).pop();
  return name === '.' || name === '..' ? '' : name;
}

// The message for the host; empty values are left out.
function addRequest({ url, referer, cookies, userAgent, fileName }) {
  const request = { type: 'add', url: url.trim() };
  const optional = { referer, userAgent, fileName: plainFileName(fileName) };
  for (const [key, value] of Object.entries(optional)) {
    // Header values never carry a line break; a referer that does is dropped.
    if (typeof value === 'string' && value !== '' && !/[\r\n]/.test(value)) {
      request[key] = value;
    }
  }
  const scoped = scopedCookies(cookies ?? []);
  if (scoped.length > 0) {
    request.cookies = scoped;
  }
  return request;
}

if (typeof module !== 'undefined') {
  module.exports = { VEXEL_HOST, isSupportedLink, scopedCookies, plainFileName, addRequest };
}
