# Settings shared by every target that compiles JUCE's module code.
function(tarnwell_configure_juce_target target)
    target_compile_definitions(${target} PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_USE_LAME_AUDIO_FORMAT=0
        JUCE_USE_WINDOWS_MEDIA_FORMAT=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=1)
    # Debian's JUCE uses the system zlib, libpng and libjpeg instead of bundled copies.
    target_link_libraries(${target} PUBLIC z png jpeg)
endfunction()

# Lets a target of ours compile against a library built from JUCE modules without
# compiling the modules again: it takes the library's include paths and definitions,
# links the archive, and compiles with our warning flags.
# The plug-in SDKs that JUCE carries (VST3, LV2) are third-party code: their headers are
# system headers to us, so that our warnings stay about our code.
function(tarnwell_use_juce_library target library)
    set(sdks "${TARNWELL_JUCE_DIR}/modules/juce_audio_processors/format_types")
    target_include_directories(${target} SYSTEM PRIVATE "${sdks}/VST3_SDK" "${sdks}/LV2_SDK" "${sdks}/LV2_SDK/lv2")
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${library},COMPILE_OPTIONS>)
    target_link_libraries(${target} PRIVATE ${library} tarnwell_warnings)
endfunction()
