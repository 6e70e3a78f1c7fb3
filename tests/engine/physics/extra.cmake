# The physics tests look inside the physics layer (flat ground, grid meshes, the ground support, the world):
# they may include engine/physics/internal, which game code cannot.
if(TARGET test_engine_physics)
  target_compile_definitions(test_engine_physics PRIVATE OVALON_PHYSICS_INTERNAL)
endif()
