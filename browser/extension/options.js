// SPDX-License-Identifier: MIT
// The one option: hand every browser download over to Vexel (off at first).
'use strict';

const api = globalThis.browser ?? globalThis.chrome;

for (const element of document.querySelectorAll('[data-message]')) {
  element.textContent = api.i18n.getMessage(element.dataset.message);
}

const box = document.getElementById('captureDownloads');
api.storage.local.get({ captureDownloads: false }).then(({ captureDownloads }) => {
  box.checked = captureDownloads === true;
});
box.addEventListener('change', () => {
  api.storage.local.set({ captureDownloads: box.checked });
});
