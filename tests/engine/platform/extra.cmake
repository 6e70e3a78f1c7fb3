# The window under a virtual X display: the GL renderer tests against a real GL 3.3 core context
# (llvmpipe), and the ovalon executable opened on its demo scene, captured to a PNG and checked.
# Mesa and SDL keep allocations until exit that are not ours: leak detection is off for this test only.
# -noreset: an X server resets when its last client leaves, and here every test closes its own connection;
# one that connects during the reset is dropped (SDL then goes on to its offscreen driver, where the window
# refuses to open). A desktop always has clients; this display has none between tests.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN AND TARGET test_engine_platform)
  add_test(NAME platform_window_xvfb
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x720x24 -noreset" $<TARGET_FILE:test_engine_platform>
      --gtest_filter=GLRenderer*:OnScreen*:UiDrawing*
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(platform_window_xvfb PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;OVALON_GL_TESTS=1;OVALON_ASSETS=${PROJECT_SOURCE_DIR}/assets;OVALON_OVALON_EXE=$<TARGET_FILE:ovalon>"
    TIMEOUT 600)
endif()
