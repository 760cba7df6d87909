#include <gtest/gtest.h>

#include "setup/shell/SetupSession.h"
#include "control/lvc/uMainLVC.h"

TEST(EntryPoints, Links) { SUCCEED(); }
