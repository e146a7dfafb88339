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

// The Cookie header value for a list of cookies.
function cookieHeader(cookies) {
  return cookies.map((cookie) => `${cookie.name}=${cookie.value}`).join('; ');
}

// Only the last part of a path: the host takes a plain file name.
function plainFileName(path) {
  const name = (path || '').split(/[\\/]/).pop();
  return name === '.' || name === '..' ? '' : name;
}

// The message for the host; empty values are left out.
function addRequest({ url, referer, cookie, userAgent, fileName }) {
  const request = { type: 'add', url: url.trim() };
  const optional = { referer, cookie, userAgent, fileName: plainFileName(fileName) };
  for (const [key, value] of Object.entries(optional)) {
    // Header values never carry a line break; a referer that does is dropped.
    if (typeof value === 'string' && value !== '' && !/[\r\n]/.test(value)) {
      request[key] = value;
    }
  }
  return request;
}

if (typeof module !== 'undefined') {
  module.exports = { VEXEL_HOST, isSupportedLink, cookieHeader, plainFileName, addRequest };
}
