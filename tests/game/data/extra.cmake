# The save-store tests run the save tool; the interop tests compile their C# helper with mcs at test time.
if(TARGET test_game_data AND TARGET ovalon-save)
  add_dependencies(test_game_data ovalon-save)
endif()
