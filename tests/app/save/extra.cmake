# The save tool's command-line tests run the tool.
if(TARGET test_app_save AND TARGET ovalon-save)
  add_dependencies(test_app_save ovalon-save)
endif()
# ... and the simulator, on data folders the tests prepare.
if(TARGET test_app_save AND TARGET ovalon-sim AND TARGET ovalon)
  add_dependencies(test_app_save ovalon-sim ovalon)
endif()
