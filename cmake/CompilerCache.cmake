# Debian's ccache (in ~/.cache/ccache) makes building the same code again cheap, from any
# clone path: paths under the source tree are hashed relative to it, and the build
# folder's own path is left out of the hash.
find_program(TARNWELL_CCACHE ccache)

if(TARNWELL_CCACHE)
    set(TARNWELL_COMPILER_LAUNCHER "${CMAKE_COMMAND}" -E env
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" CCACHE_NOHASHDIR=1 "${TARNWELL_CCACHE}")
    set(CMAKE_C_COMPILER_LAUNCHER ${TARNWELL_COMPILER_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${TARNWELL_COMPILER_LAUNCHER})
endif()
