// The receiver's settings file class under the name ReceiverSettingsFile.
//
// Why: receiver/ReceiverSettings.h (the settings class) and receiver/SharedState.h
// (the core's settings record) both define a type named vx::ReceiverSettings. The shell needs
// both, and a program that links both definitions breaks the one-definition rule: their
// implicit constructors and destructors share one mangled name, so the linker would keep one
// body for both types. Until one of the two is renamed, the shell compiles the settings class
// (header and implementation, RecvSettingsStore.cpp) under the name ReceiverSettingsFile, so
// that nothing of the receiver program refers to vx::ReceiverSettings except the core's record.
// When the clash is resolved at its source, this file and RecvSettingsStore.cpp go and
// TVXRecvMain uses the settings class by its own name.
#pragma once

#define ReceiverSettings ReceiverSettingsFile
#include "receiver/ReceiverSettings.h"
#undef ReceiverSettings
