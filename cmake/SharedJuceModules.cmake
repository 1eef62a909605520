# JUCE's modules that the plug-in and our hosts (tests, tools) compile alike, compiled once
# per build configuration into the static library `tarnwell_juce`. JUCE's module targets
# are interface libraries that hand their sources to every target linking them; these
# modules hand on their include paths, definitions and system libraries only, and the
# objects come from `tarnwell_juce`. juce_audio_processors stays per library: the plug-in
# compiles it without JUCE's plug-in hosting, the hosts with it, and the plug-in alone
# needs the audio devices and utilities of the standalone app. Every target that uses these
# modules links `tarnwell_juce`, and a JUCE option for them belongs in
# tarnwell_configure_juce_target, which all three libraries share, so that every object
# sees the same JUCE.
set(TARNWELL_SHARED_JUCE_MODULES
    juce_core
    juce_events
    juce_data_structures
    juce_graphics
    juce_gui_basics
    juce_gui_extra
    juce_audio_basics
    juce_audio_formats
    juce_dsp)

set(shared_juce_sources)
foreach(module IN LISTS TARNWELL_SHARED_JUCE_MODULES)
    get_target_property(module_sources ${module} INTERFACE_SOURCES)
    if(NOT module_sources)
        message(FATAL_ERROR "JUCE's ${module} hands on no sources: this JUCE is not laid out as expected.")
    endif()
    list(APPEND shared_juce_sources ${module_sources})
    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "")
endforeach()

add_library(tarnwell_juce STATIC ${shared_juce_sources})
# Hidden, as JUCE makes a plug-in's own code: a bundle exports nothing of JUCE, so that
# its statics never merge with those of a host that has JUCE inside as well.
set_target_properties(tarnwell_juce PROPERTIES
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
tarnwell_configure_juce_target(tarnwell_juce)
list(TRANSFORM TARNWELL_SHARED_JUCE_MODULES PREPEND "juce::" OUTPUT_VARIABLE shared_juce_targets)
target_link_libraries(tarnwell_juce
    PUBLIC
        ${shared_juce_targets}
        juce::juce_recommended_config_flags)
