#pragma once
// The test main's guard against modal windows a test did not expect: a
// program that wrongly opens a modal window would wait in its exec() until
// the test run's time limit ends the test. A modal window that nobody
// answers within moments (15 s, far more than any test takes to answer one;
// TALMARO_MODAL_ANSWER_MS sets another limit) fails the test, naming the
// window's class and title, and is closed (as by Escape), so the test goes
// on to its end. A test that keeps a modal window open on purpose declares
// its class first (the helpers that drive a modal window, WhileModal,
// WhenModal and ProgramMessageBoxes, declare theirs). A window that only
// shows progress (a progress bar and no button) asks nothing: it is not
// guarded.

#include <QMetaObject>

namespace talmaro::test {

// Installs the guard on the application (done once by the test main).
void InstallModalGuard();

// Modal windows of the class (or a class derived from it) are expected for
// the rest of the running test.
void ExpectModal(const char* className);
template <class T>
void ExpectModal() {
  ExpectModal(T::staticMetaObject.className());
}
// Any modal window is expected for the rest of the running test (a tour of
// every window of a program).
void ExpectAnyModal();

}  // namespace talmaro::test
