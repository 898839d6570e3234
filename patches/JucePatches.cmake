# Fixes to JUCE's own plug-in wrappers, which are compiled into our bundles and read a host's bytes
# before our code sees them. Each format's wrapper is an interface library of JUCE's
# (juce_audio_plugin_client_<format>); the configure step patches a copy of its file in the build
# tree and points the library at the copy, so the installed JUCE is never touched. Configuring
# stops when an installed file no longer takes its patch.
#
# The patches, one line each on why (the head of each .patch file says more):
# - juce_VST3_Wrapper.cpp.patch: the VST3 wrapper trusted the size and the contents of its private
#   section at the end of a saved state, so a damaged project crashed the host.
# - juce_LV2_Client.cpp.patch: the LV2 wrapper decoded the saved state text with a decoder that
#   throws std::bad_alloc through the LV2 C interface on a damaged size.

find_program(SORROWMILL_PATCH_PROGRAM patch REQUIRED)

# Compiles the `format` wrapper from `file` (a path inside JUCE's juce_audio_plugin_client module)
# with `patch` applied.
function(sorrowmill_patch_juce_wrapper format file patch)
    set(library juce_audio_plugin_client_${format})
    if(NOT TARGET ${library})
        return()
    endif()

    get_target_property(modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(client "${modules}/juce_audio_plugin_client")
    set(original "${client}/${file}")
    set(patch_file "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${patch}")
    set(patched "${CMAKE_BINARY_DIR}/juce-patched/${file}")
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}" "${patch_file}")

    get_filename_component(patched_folder "${patched}" DIRECTORY)
    file(MAKE_DIRECTORY "${patched_folder}")
    execute_process(
        COMMAND "${SORROWMILL_PATCH_PROGRAM}" --batch --forward --silent --reject-file=- --output=${patched}
                "${original}" "${patch_file}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        file(REMOVE "${patched}")
        message(FATAL_ERROR
            "JUCE's ${original} no longer takes patches/${patch} (JUCE ${JUCE_VERSION} is installed; the "
            "patch was made for 7.0.5). Check whether this JUCE still has the fault the patch names, then "
            "remake or remove the patch.\n${output}")
    endif()

    # JUCE compiles the wrapper through a one-line file that includes it; the copy takes that file's
    # place. The copy's relative includes ("../utility/...") resolve from the original's folder.
    set(unity "${client}/juce_audio_plugin_client_${format}.cpp")
    get_target_property(sources ${library} INTERFACE_SOURCES)
    list(FIND sources "${unity}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "JUCE no longer compiles its ${format} wrapper from ${unity}; "
                            "patches/JucePatches.cmake needs to follow it.")
    endif()
    list(REMOVE_AT sources ${at})
    list(INSERT sources ${at} "${patched}")
    set_property(TARGET ${library} PROPERTY INTERFACE_SOURCES "${sources}")
    get_filename_component(original_folder "${original}" DIRECTORY)
    target_include_directories(${library} INTERFACE "${original_folder}" "${client}")
endfunction()

sorrowmill_patch_juce_wrapper(VST3 VST3/juce_VST3_Wrapper.cpp juce_VST3_Wrapper.cpp.patch)
sorrowmill_patch_juce_wrapper(LV2 LV2/juce_LV2_Client.cpp juce_LV2_Client.cpp.patch)
