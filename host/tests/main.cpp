#include <gtest/gtest.h>

#include <QCoreApplication>

// The vault deadline runs on Qt timers, so the tests own an application object.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
