// The implementation of the settings class under the name ReceiverSettingsFile (see
// RecvSettingsStore.h for why). The included file's own #include of ReceiverSettings.h is
// skipped by its include guard, so the class keeps the renamed declaration.
#include "receiver/app/RecvSettingsStore.h"

#define ReceiverSettings ReceiverSettingsFile
#include "receiver/ReceiverSettings.cpp"
#undef ReceiverSettings
