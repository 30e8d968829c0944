// What the screen says, in words, for a screen reader: the page reads the screen's characters
// as the game draws them and says what a sighted player reads there: the screen's name, the
// skill, each turn's result from the two lamps, the guess as typed, the answer when given
// up, the win.

// The few code page 437 characters the screens use beyond ASCII.
const glyphs = new Map([[0x0f, '☼'], [0xf9, '∙'], [0xc4, '─']]);

// The 25 rows as text, from the screen's character codes, row after row.
export function rowsOf(codes, columns) {
  const rows = [];
  for (let r = 0; r < 25; r++) {
    let row = '';
    for (let c = 0; c < columns; c++) {
      const code = codes[r * columns + c];
      row += code >= 32 && code < 127 ? String.fromCharCode(code) : glyphs.get(code) || ' ';
    }
    rows.push(row);
  }
  return rows;
}

const spaced = (digits) => digits.split('').join(' ');
const lampRow = (rung) => 21 - 2 * rung;  // rung 0 at the foot of the board, on row 21

// The rungs a lamp column shows lit (9 the left lamp, 33 the right).
function litRungs(rows, column) {
  const lit = [];
  for (let rung = 0; rung <= 8; rung++) if (rows[lampRow(rung) - 1][column - 1] === '☼') lit.push(rung);
  return lit;
}
const litRung = (rows, column) => litRungs(rows, column)[0] ?? -1;

// A reader of the screen: call it with the rows at every change; say(text) gets each
// sentence once.
export function screenWords(say) {
  let screen = null;
  let skill = 0;
  let turn = 0;
  let guess = null;
  let digits = 0;
  let ended = false;  // the game's last words said: the win or the answer
  return (rows) => {
    if (rows[0].length !== 40) {  // the end: the screen back at 80 columns
      screen = null;
      return;
    }
    const turnLine = /^TURN: +(\d+) /.exec(rows[2]);
    const guessLine = /^GUESS: \[([\d ]*)\]/.exec(rows[24]);
    if (rows[9].startsWith('SKILL')) {
      const shown = /^ +(\d) /.exec(rows[10]);
      if (!shown) return;
      const now = Number(shown[1]);
      if (screen !== 'level') {
        screen = 'level';
        say(`Level selection: skill ${now}, a code of ${now + 1} digits. F1 changes the skill, F5 starts, Space quits.`);
      } else if (now !== skill) {
        say(`Skill ${now}, ${now + 1} digits.`);
      }
      skill = now;
      return;
    }
    if (rows[9].startsWith('<F5>') && rows[10].startsWith('AGAIN') && rows[14].startsWith('LEVELS')) {
      if (screen !== 'replay') say('F5 plays again, F1 changes the level.');
      screen = 'replay';
      return;
    }
    if (screen === null && rows[1].trim() === 'I AM PROGRAMMED TO BEAT YOU' && rows[0].trim() === 'ZELTRAN') {
      screen = 'title';
      say('ZELTRAN. I am programmed to beat you.');
      return;
    }
    if (!turnLine) return;
    const shownTurn = Number(turnLine[1]);
    if (screen !== 'game') {
      if (!guessLine || shownTurn !== 1) return;
      screen = 'game';
      turn = 1;
      guess = '';
      digits = guessLine[1].length;
      ended = false;
      say(`Game at skill ${skill}: find a code of ${guessLine[1].length} digits. Turn 1.`);
      return;
    }
    if (ended) return;
    if (shownTurn !== turn) {
      say(`Turn ${turn}: ${litRung(rows, 9)} digits in the code, ${litRung(rows, 33)} in place.`);
      turn = shownTurn;
      guess = null;  // the old guess stays on its line until the new turn's empty one
    }
    const answer = /^ANSWER: (\d+) /.exec(rows[23]);
    if (answer) {
      ended = true;
      say(`You gave up. The code was ${spaced(answer[1])}.`);
      return;
    }
    // The win: once the sweep has put the other lamps out, both lamps on the top active rung
    // alone (while the sweeps run, the bottom rung stays lit).
    const left = litRungs(rows, 9), right = litRungs(rows, 33);
    if (left.length === 1 && right.length === 1 && left[0] === digits && right[0] === digits) {
      ended = true;
      say(`Turn ${turn}: ${digits} digits in the code, ${digits} in place. You have won in ${turn} ${turn === 1 ? 'turn' : 'turns'}!`);
      return;
    }
    if (!guessLine) return;
    const typed = guessLine[1].trimEnd();
    if (guess === null) {
      if (typed === '') guess = '';
      return;
    }
    if (typed !== guess) {
      guess = typed;
      say(typed ? `Guess: ${spaced(typed)}.` : 'Guess: empty.');
    }
  };
}
