# What `cmake --install` puts in the prefix for building a model program against the library: the
# archives of vtlib and of the main-program template (model_program_lib), the headers of every
# library folder and of programs/ under include/vtlib/ (so that `#include "runtime/termination.hpp"`
# keeps its path), and the package configuration in lib/cmake/vtlib/. A model program's project
# then needs only
#   find_package(vtlib CONFIG REQUIRED)
#   target_link_libraries(prog PRIVATE vtlib::model_program_lib)
# `cmake --install build --component vtlib_development` installs these alone (no programs).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(vt_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vtlib)
target_include_directories(vtlib INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/vtlib>)

install(TARGETS vtlib model_program_lib EXPORT vtlibTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT vtlib_development)

# The build folder's archives hold only the names of their objects (see CMAKE_CXX_ARCHIVE_CREATE),
# which a copy elsewhere cannot reach: the installed archives are written afresh from the objects.
foreach(vt_archive IN ITEMS vtlib model_program_lib)
  install(CODE "
    set(vt_dest \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${vt_archive}>\")
    set(vt_objects \"$<TARGET_OBJECTS:${vt_archive}>\")
    list(FILTER vt_objects INCLUDE REGEX \"[.]o$\")  # not the precompiled header
    file(REMOVE \"\${vt_dest}\")
    execute_process(COMMAND \"${CMAKE_AR}\" qcs \"\${vt_dest}\" \${vt_objects} RESULT_VARIABLE vt_ar_result)
    if(NOT vt_ar_result EQUAL 0)
      message(FATAL_ERROR \"Could not write \${vt_dest}\")
    endif()"
    COMPONENT vtlib_development)
endforeach()

# A model program's generated formulas are checked for arithmetic problems as the library's own
# code is: they are compiled with the same floating-point settings.
target_compile_options(vtlib INTERFACE $<INSTALL_INTERFACE:-ffp-contract=off>
  $<INSTALL_INTERFACE:$<$<CXX_COMPILER_ID:Clang>:-ffp-exception-behavior=maytrap>>)

# A library built with bounds checks (Debug, the sanitizer build) has them in its inline code
# too: a program built against it gets the same definition, and the sanitizers' run-time.
if(VT_SANITIZE OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  target_compile_definitions(vtlib INTERFACE $<INSTALL_INTERFACE:VT_BOUNDS_CHECK=1>)
endif()
if(VT_SANITIZE)
  target_link_options(vtlib INTERFACE $<INSTALL_INTERFACE:-fsanitize=address,undefined>)
endif()

foreach(folder IN LISTS VT_LIBRARY_FOLDERS ITEMS programs)
  file(GLOB vt_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.hpp)
  install(FILES ${vt_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vtlib/${folder}
          COMPONENT vtlib_development)
endforeach()

install(EXPORT vtlibTargets NAMESPACE vtlib:: DESTINATION ${vt_package_dir}
        COMPONENT vtlib_development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/vtlibConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/vtlibConfig.cmake INSTALL_DESTINATION ${vt_package_dir})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vtlibConfig.cmake DESTINATION ${vt_package_dir}
        COMPONENT vtlib_development)
