#pragma once
// The desktop and the questions as every window test meets them: put in place before each
// test of a window test program (gui_main.cpp), so that no test asks the machine it runs
// on. Lexicon is closed, answered at once without starting a process; the installed font
// families lack the window's own font; there is no Traktor folder. A program launched, an
// address opened or a question asked that the test did not set up an answer for fails the
// test by name at once, and gets a neutral answer (nothing started, No or Cancel).

#include <QString>
#include <optional>

namespace testsupport {

void install_stand_ins();

// The answer of the window's Lexicon probes made from now on, given at once.
void lexicon_answers(bool running, std::optional<QString> failure = std::nullopt);
// The Lexicon probes made from now on wait for answer_held_lexicon_probes; asked before that,
// they count as having had no answer in time.
void hold_lexicon_probes();
// Answers the held probes that still exist.
void answer_held_lexicon_probes(bool running);

}  // namespace testsupport
