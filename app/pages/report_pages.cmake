# The report screen, the PDF report and the application's end of the printing plug-in.
list(APPEND MORV_SCREEN_SOURCES
  pages/report_page.cpp pages/report_page.h
  pages/report_pdf.cpp pages/report_pdf.h
  pages/printing_client.cpp pages/printing_client.h)
list(APPEND MORV_SCREEN_LIBS morv_pdf morv_printing_protocol)

# The report font asset "assets/fonts/NotoSansCJKjp-VF.ttf", inside the engine's assets folder
# (data/assets, which the asset bundle resolves names against). Any TrueType font that covers the
# report's Japanese texts serves; ours is IPA P Gothic from Debian's fonts-ipafont-gothic.
if(NOT DEFINED MORV_CJK_TRUETYPE_FONT)
  set(MORV_CJK_TRUETYPE_FONT /usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf)
endif()
set(MORV_REPORT_FONT_ASSET ${MORV_DATA_DIR}/assets/assets/fonts/NotoSansCJKjp-VF.ttf)
if(EXISTS ${MORV_CJK_TRUETYPE_FONT})
  get_filename_component(_morv_report_font_dir ${MORV_REPORT_FONT_ASSET} DIRECTORY)
  add_custom_command(OUTPUT ${MORV_REPORT_FONT_ASSET}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_morv_report_font_dir}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${MORV_CJK_TRUETYPE_FONT}
            ${MORV_REPORT_FONT_ASSET}
    DEPENDS ${MORV_CJK_TRUETYPE_FONT}
    COMMENT "Copying the report font asset"
    VERBATIM)
  add_custom_target(morv_report_font ALL DEPENDS ${MORV_REPORT_FONT_ASSET})
  # The app target is made after this file is read.
  cmake_language(DEFER CALL add_dependencies app morv_report_font)
else()
  message(WARNING "No report font at ${MORV_CJK_TRUETYPE_FONT} (tools/install-deps.sh installs "
                  "fonts-ipafont-gothic): the PDF reports will fail to build")
endif()

morv_add_gtest(report_test
  SOURCES pages/report_pdf_test.cpp pages/report_page_test.cpp pages/printing_client_test.cpp
  LIBS morv_app_screens morvprinting morvengine morv_cloud_plugins Qt6::Pdf)
target_compile_definitions(report_test PRIVATE
  MORV_CJK_TRUETYPE_FONT="${MORV_CJK_TRUETYPE_FONT}")
