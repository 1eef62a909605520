# Debian's ccache (in ~/.cache/ccache) makes building the same code again cheap, from any
# clone path: paths under the source tree are hashed relative to it, and the build
# folder's own path is left out of the hash. The launcher is one script, because JUCE
# hands it on to the build of its own helper as a single argument.
find_program(TARNWELL_CCACHE ccache)

if(TARNWELL_CCACHE)
    set(TARNWELL_COMPILER_LAUNCHER "${CMAKE_BINARY_DIR}/ccache-launcher")
    file(CONFIGURE OUTPUT "${TARNWELL_COMPILER_LAUNCHER}" @ONLY CONTENT [[
#!/bin/sh
CCACHE_BASEDIR='@CMAKE_SOURCE_DIR@' CCACHE_NOHASHDIR=1 exec '@TARNWELL_CCACHE@' "$@"
]])
    file(CHMOD "${TARNWELL_COMPILER_LAUNCHER}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_C_COMPILER_LAUNCHER "${TARNWELL_COMPILER_LAUNCHER}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${TARNWELL_COMPILER_LAUNCHER}")
endif()
