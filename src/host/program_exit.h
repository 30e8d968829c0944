#pragma once
// How the program ends from deep inside (the game or a host): thrown, caught once at the top,
// where every end silences the speaker and restores the screen before the process exits.

struct ProgramExit {
  int status = 0;                 // the process exit status
  const char* message = nullptr;  // a line shown on the restored screen, or none
  int signal = 0;                 // a signal that ended the program, raised again after restoring
};
