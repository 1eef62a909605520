# Embeds resource files as `BinaryData::temp_binary_data_<n>` arrays (n is the
# file's position in the list, 0-based; gaps can be kept with the placeholder
# "-") with external linkage, declared in <BinaryData.h>.
set(_tarnwell_bin2cpp_source "${CMAKE_CURRENT_LIST_DIR}/bin2cpp.cpp")

function(tarnwell_add_binary_data target)
    if(NOT TARGET tarnwell_bin2cpp)
        add_executable(tarnwell_bin2cpp "${_tarnwell_bin2cpp_source}")
        target_link_libraries(tarnwell_bin2cpp PRIVATE tarnwell_warnings)
    endif()

    set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}")
    set(args)
    set(deps)
    foreach(entry IN LISTS ARGN)
        if(entry STREQUAL "-")
            list(APPEND args "-")
        else()
            get_filename_component(abs "${entry}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
            list(APPEND args "${abs}")
            list(APPEND deps "${abs}")
        endif()
    endforeach()

    add_custom_command(
        OUTPUT "${out_dir}/BinaryData.h" "${out_dir}/BinaryData.cpp"
        COMMAND tarnwell_bin2cpp "${out_dir}" ${args}
        DEPENDS tarnwell_bin2cpp ${deps}
        COMMENT "Embedding resources for ${target}"
        VERBATIM)

    add_library(${target} STATIC "${out_dir}/BinaryData.cpp" "${out_dir}/BinaryData.h")
    target_include_directories(${target} PUBLIC "${out_dir}")
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
