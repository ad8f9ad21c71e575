// Linked into every program and library file of ours as an object, so the file carries its
// version as a searchable text ("VXFILEVERSION:1.0.41;"), read back by the version helpers.
#include "shared/VersionInfo.h"

extern "C" {
__attribute__((used)) const char vx_file_version_marker[] =
    VX_VERSION_MARKER_PREFIX VX_VERSION_TEXT ";";
}
