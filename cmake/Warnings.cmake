# The warning flags of our own code: JUCE's recommended set, which every target of ours
# links through `tarnwell_warnings`. With TARNWELL_WARNINGS_AS_ERRORS (the project's
# scripts turn it on) a new warning fails the build; a build with another compiler can
# leave it off and still get the warnings.
option(TARNWELL_WARNINGS_AS_ERRORS "Fail the build on a warning in the project's own code" OFF)

add_library(tarnwell_warnings INTERFACE)
target_link_libraries(tarnwell_warnings INTERFACE juce::juce_recommended_warning_flags)

if(TARNWELL_WARNINGS_AS_ERRORS)
    target_compile_options(tarnwell_warnings INTERFACE -Werror)
endif()
