#pragma once
// The start-up of a fuzz target that draws or measures text: Qt's offscreen
// platform and one application object for the whole run, made before the
// first input. ORVANE_FUZZ_OFFSCREEN_WIDGETS for a target that makes
// widgets (its application object is never freed: widgets the code under
// test keeps may outlive the run's end).

#include <QApplication>
#include <QGuiApplication>

#include <cstdlib>

#define ORVANE_FUZZ_OFFSCREEN_GUI()                                      \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)         \
    {                                                                    \
        setenv("QT_QPA_PLATFORM", "offscreen", 1);                       \
        static QGuiApplication app(*argc, *argv);                        \
        return 0;                                                        \
    }

#define ORVANE_FUZZ_OFFSCREEN_WIDGETS()                                  \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)         \
    {                                                                    \
        setenv("QT_QPA_PLATFORM", "offscreen", 0);                       \
        static QApplication* app = new QApplication(*argc, *argv);       \
        (void)app;                                                       \
        return 0;                                                        \
    }
