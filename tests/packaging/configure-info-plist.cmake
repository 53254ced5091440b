# cmake -DBUNDLE_INFO=… -DINFO_PLIST_IN=… -DOUTPUT=… -P configure-info-plist.cmake
#
# Configures the bundle's Info.plist as CMake's bundle step does for a
# MACOSX_BUNDLE target: the MACOSX_BUNDLE_* values defined, then the file
# configured with both ${VAR} and @VAR@ replaced (a name left undefined
# becomes empty, as it does there).
include(${BUNDLE_INFO})
configure_file(${INFO_PLIST_IN} ${OUTPUT})
