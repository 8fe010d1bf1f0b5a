// Says in the page what is wrong when the host keeps the page from
// starting: opened from disk, a module missing or sent with a type that is
// not JavaScript. A classic script, so that it runs where the modules do
// not; deferred, so that it runs before main.mjs and sees it fail.
'use strict';

(function () {
  const status = document.getElementById('status');
  function say(text) {
    status.textContent = text;
    status.dataset.state = 'error';
  }

  if (location.protocol === 'file:') {
    say('Die Seite ist als Datei geöffnet. Ihre Module und das Programm lädt der Browser nur von einem ' +
      'Webserver: starten Sie im Ordner der Seite zum Beispiel „python3 -m http.server“ und öffnen Sie ' +
      'http://localhost:8000/ – oder laden Sie den Ordner auf einen Webserver.');
    return;
  }

  const javascript = /^(text|application)\/(javascript|ecmascript|x-javascript)\b/i;
  const imports = /^\s*import\s[^'"]*['"](\.[^'"]+)['"]/gm;

  // The first module that the browser cannot take, following the imports
  // from the page's main module, and why; null if every one comes as
  // JavaScript.
  async function findFault(url, seen) {
    if (seen.has(url.href)) return null;
    seen.add(url.href);
    const name = url.href.slice(new URL('.', location.href).href.length);
    let response;
    try {
      // Each file asked of the host anew, so that a file the browser kept
      // broken is replaced for the next visit.
      response = await fetch(url, { cache: 'reload' });
    } catch (error) {
      return `Die Datei ${name} ließ sich nicht laden (${error.message}).`;
    }
    if (!response.ok) {
      // Most often a release being put up, whose files come one by one.
      return `Die Datei ${name} fehlt auf dem Server (${response.status}): Die Seite ist auf dem Server ` +
        'unvollständig oder wird gerade erneuert: laden Sie sie in einer Weile neu. Fehlt sie dann noch, ' +
        'laden Sie den ganzen Ordner der Seite hoch, mit dem Ordner xterm/.';
    }
    const type = response.headers.get('Content-Type') || 'keinem Typ';
    if (!javascript.test(type)) {
      return `Der Server sendet ${name} als „${type}“. Module (.mjs) muss er als „text/javascript“ senden: ` +
        'stellen Sie das beim Webserver ein (bei Apache in .htaccess: AddType text/javascript .mjs).';
    }
    const text = await response.text();
    for (const [, path] of text.matchAll(imports)) {
      const fault = await findFault(new URL(path, url), seen);
      if (fault) return fault;
    }
    return null;
  }

  document.getElementById('page-module').addEventListener('error', async () => {
    say('Die Seite konnte ihre Module nicht laden …');
    const fault = await findFault(new URL(document.getElementById('page-module').src), new Set());
    say(fault || 'Die Seite konnte ihre Module nicht laden, doch der Server hat sie alle: laden Sie die Seite ' +
      'neu. Hilft das nicht, sagt die Konsole des Browsers mehr.');
  });
})();
