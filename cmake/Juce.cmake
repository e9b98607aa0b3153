# JUCE 8 modules compiled once into three static libraries with plain CMake:
#   juce_headless  core, audio_basics, audio_formats (what the measurement engine may use)
#   juce_messages  events, data_structures: the message loop, timers, async calls (no windows)
#   juce_gui       graphics, gui_basics (on top of both)
# The module sources come from Debian's juce-modules-source-data (scripts/fetch-juce.sh).

set(TONNIKA_JUCE_MODULES "${CMAKE_SOURCE_DIR}/.deps/juce/modules" CACHE PATH "Folder holding the JUCE modules")
if(NOT EXISTS "${TONNIKA_JUCE_MODULES}/juce_core/juce_core.h")
    message(FATAL_ERROR "JUCE modules not found in ${TONNIKA_JUCE_MODULES}; run scripts/setup.sh first")
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(JUCE_CORE_DEPS REQUIRED IMPORTED_TARGET libcurl zlib)
pkg_check_modules(JUCE_AUDIO_DEPS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg)
pkg_check_modules(JUCE_GFX_DEPS REQUIRED IMPORTED_TARGET freetype2 fontconfig libpng libjpeg)
find_package(Threads REQUIRED)

set(tonnika_juce_all_modules juce_core juce_audio_basics juce_audio_formats
                             juce_events juce_data_structures juce_graphics juce_gui_basics)

# One set of defines for every translation unit, so the modules and our own code
# see the same configuration.
add_library(juce_config INTERFACE)
target_include_directories(juce_config SYSTEM INTERFACE "${TONNIKA_JUCE_MODULES}")
target_compile_definitions(juce_config INTERFACE
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    # MP3 is read through FFmpeg (src/engine/FfmpegAudioFormat): the framework's reader misjudges
    # the length of MPEG-2 and 2.5 files and keeps the encoder's delay and padding.
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_USE_CURL=1
    JUCE_WEB_BROWSER=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    $<IF:$<CONFIG:Debug>,DEBUG=1;_DEBUG=1,NDEBUG=1>)
foreach(m IN LISTS tonnika_juce_all_modules)
    target_compile_definitions(juce_config INTERFACE JUCE_MODULE_AVAILABLE_${m}=1)
endforeach()
target_compile_features(juce_config INTERFACE cxx_std_17)

function(tonnika_juce_library name)
    set(sources)
    foreach(m IN LISTS ARGN)
        file(GLOB unit "${TONNIKA_JUCE_MODULES}/${m}/${m}*.cpp" "${TONNIKA_JUCE_MODULES}/${m}/${m}*.c")
        list(APPEND sources ${unit})
    endforeach()
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC juce_config)
    # The framework's own warnings are not ours to fix. -O2 builds it a quarter faster than -O3,
    # and none of its code is in the measuring loop.
    target_compile_options(${name} PRIVATE -w $<$<CONFIG:Release>:-O2>)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

tonnika_juce_library(juce_headless juce_core juce_audio_basics juce_audio_formats)
# The framework's FLAC reader shifts negative samples left, defined behaviour only from C++20 on;
# the sanitizer build must not stop every FLAC file on a line that is not ours.
# Likewise, the framework numbers channels without a place from discreteChannel0 (128) upwards
# through its ChannelType enum, past the values the enum declares: a WAV of more than 128 channels,
# or one whose channel mask names fewer channels than it has, would stop on the framework's own
# design.
if(TONNIKA_SANITIZE STREQUAL "address")
    set_source_files_properties("${TONNIKA_JUCE_MODULES}/juce_audio_formats/juce_audio_formats.cpp"
                                PROPERTIES COMPILE_OPTIONS "-fno-sanitize=shift-base;-fno-sanitize=enum")
    set_source_files_properties("${TONNIKA_JUCE_MODULES}/juce_audio_basics/juce_audio_basics.cpp"
                                PROPERTIES COMPILE_OPTIONS -fno-sanitize=enum)
    # The framework's JSON parser builds an integer of more than 19 digits by letting it wrap; the
    # settings and results files it reads come from outside.
    set_source_files_properties("${TONNIKA_JUCE_MODULES}/juce_core/juce_core.cpp"
                                PROPERTIES COMPILE_OPTIONS -fno-sanitize=signed-integer-overflow)
endif()
target_link_libraries(juce_headless PUBLIC PkgConfig::JUCE_CORE_DEPS PkgConfig::JUCE_AUDIO_DEPS
                                           Threads::Threads ${CMAKE_DL_LIBS} rt)

tonnika_juce_library(juce_messages juce_events juce_data_structures)
target_link_libraries(juce_messages PUBLIC juce_headless)

tonnika_juce_library(juce_gui juce_graphics juce_gui_basics)
target_link_libraries(juce_gui PUBLIC juce_messages PkgConfig::JUCE_GFX_DEPS)
