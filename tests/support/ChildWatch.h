#pragma once
// Every process a test process starts ends with it, however it ends: at its
// exit, at a crash, or killed by the test run's time limit. The test main
// calls WatchChildren() first thing: it marks the environment that every
// process started from the test inherits (TALMARO_TEST_PROCESS, a mark of
// this process alone), and starts a small watcher process. When the test
// process is gone, the watcher kills every process still carrying the mark,
// one started "detached" too (as the audio client starts its server), until
// none is left.

#include <QByteArray>

namespace talmaro::test {

// Once, before any thread or Qt object exists.
void WatchChildren();

// The mark of this test process ("TALMARO_TEST_PROCESS=..."), empty before
// WatchChildren.
QByteArray ChildMark();

}  // namespace talmaro::test
