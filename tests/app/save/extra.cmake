# The save tool's command-line tests run the tool.
if(TARGET test_app_save AND TARGET ovalon-save)
  add_dependencies(test_app_save ovalon-save)
endif()
