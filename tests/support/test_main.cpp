#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/base/safefile.h"

// Widgets need a platform even when the tests are listed at build time.
// The file-size signal is ignored as the programs' main does.
int main(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
