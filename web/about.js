// The introduction and the keys: open on a large screen, one line on a
// phone, so that the terminal gets the screen. A classic script that the
// page runs where it stands, right after them, so that the page is drawn
// once with them as they stay and nothing beneath them moves.
// A window narrowed or widened after that gets what a phone or a large
// screen gets.
'use strict';
(function () {
  const about = document.getElementById('about');
  const small = window.matchMedia('(max-width: 40rem), (max-height: 30rem)');
  about.open = !small.matches;
  small.addEventListener('change', () => {
    about.open = !small.matches;
  });
})();
