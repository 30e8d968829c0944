// The keys for a touch screen: each button sends the PC key a keyboard would, once as it goes
// down and then, held, at the PC keyboard's own repeat (half a second, then 10.9 a second).
// The buttons never take the focus, which stays with the game.
const repeatDelayMs = 500;
const repeatEveryMs = 1000 / 10.9;

// Shows the keys from the first touch on, or at once on a device whose pointer is a finger;
// shown() follows, the layout having changed.
export function showOnTouch(shown) {
  const show = () => {
    document.documentElement.classList.add('touch');
    shown();
  };
  if (matchMedia('(pointer: coarse)').matches) show();
  else window.addEventListener('touchstart', show, { once: true, passive: true });
}

// press(code, character) sends one key-down; released() follows a finger leaving a key.
export function setUpTouchKeys(pad, press, released) {
  for (const button of pad.querySelectorAll('button[data-code]')) {
    const code = button.dataset.code;
    const character = button.dataset.character || '';
    let pointer = null;
    let timer = 0;
    let fromPointer = false;
    const repeat = () => {
      press(code, character);
      timer = setTimeout(repeat, repeatEveryMs);
    };
    const stop = (event) => {
      if (event.pointerId !== pointer) return;
      clearTimeout(timer);
      pointer = null;
      button.classList.remove('down');
      released();
    };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();  // no focus, no selection, no emulated mouse
      fromPointer = true;
      if (pointer !== null) return;
      pointer = event.pointerId;
      button.classList.add('down');
      press(code, character);
      timer = setTimeout(repeat, repeatDelayMs);
    });
    for (const type of ['pointerup', 'pointercancel', 'pointerleave']) button.addEventListener(type, stop);
    // A click without a finger or mouse before it (a screen reader's activation) is one press.
    button.addEventListener('click', () => {
      if (!fromPointer) {
        press(code, character);
        released();
      }
      fromPointer = false;
    });
  }
}
