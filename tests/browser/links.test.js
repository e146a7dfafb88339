// SPDX-License-Identifier: MIT
// The extension's link helpers under node: what the context menu and the
// download capture would send to the native-messaging host.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');

const links = require(path.join(process.env.VEXEL_EXTENSION_DIR, 'links.js'));

test('only links the engine fetches are offered', () => {
  const cases = [
    ['http://example.org/a.iso', true],
    ['  HTTPS://example.org/b  ', true],
    ['ftp://example.org/c', true],
    ['sftp://example.org/d', true],
    ['magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567', true],
    ['magnet:', false],
    ['http:///etc/passwd', false],
    ['file:///etc/passwd', false],
    ['/etc/passwd', false],
    ['javascript:alert(1)', false],
    ['data:text/plain,x', false],
    ['see http://example.org/a.iso', false],
    ['http://example.org/a\nb', false],
    [undefined, false],
  ];
  for (const [text, supported] of cases) {
    assert.strictEqual(links.isSupportedLink(text), supported, String(text));
  }
});

test('the request leaves out empty values, paths and line breaks', () => {
  assert.deepStrictEqual(
    links.addRequest({
      url: ' http://example.org/a.iso ',
      referer: 'http://example.org/\r\nX: y',
      cookies: [
        { name: 's', value: '1', domain: 'example.org', path: '/', hostOnly: true, secure: false,
          session: true, storeId: '0' },
        { name: 't', value: '2\r\nX: y', domain: 'example.org', path: '/' },
        { name: 'u', value: '3', domain: '.example.org', path: '/a', hostOnly: false, secure: true },
      ],
      userAgent: '',
      fileName: '/home/u/Downloads/a.iso',
    }),
    {
      type: 'add',
      url: 'http://example.org/a.iso',
      fileName: 'a.iso',
      cookies: [
        { name: 's', value: '1', domain: 'example.org', path: '/', hostOnly: true, secure: false },
        { name: 'u', value: '3', domain: '.example.org', path: '/a', hostOnly: false, secure: true },
      ],
    },
  );
  assert.deepStrictEqual(links.addRequest({ url: 'ftp://h/x', fileName: '..' }),
    { type: 'add', url: 'ftp://h/x' });
});
