#pragma once
// The start-up of a fuzz target that draws or measures text: Qt's offscreen
// platform and one application object for the whole run, made before the
// first input.

#include <QGuiApplication>

#include <cstdlib>

#define ORVANE_FUZZ_OFFSCREEN_GUI()                                      \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)         \
    {                                                                    \
        setenv("QT_QPA_PLATFORM", "offscreen", 1);                       \
        static QGuiApplication app(*argc, *argv);                        \
        return 0;                                                        \
    }
