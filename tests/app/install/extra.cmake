# The install test installs this build tree (cmake --install) into a folder of its own and runs what it
# installed from elsewhere.
if(TARGET test_app_install)
  target_compile_definitions(test_app_install PRIVATE OVALON_CMAKE="${CMAKE_COMMAND}")
  add_dependencies(test_app_install ovalon ovalon-sim ovalon-save ovalon_icon)
endif()
