# The reading screens: summary, history (with its list model and delegate), the bar chart, and the
# notice they show when the records can't be read. Included by app/CMakeLists.txt after its list
# of screen sources.
list(APPEND MORV_SCREEN_SOURCES
  pages/read_failure.cpp pages/read_failure.h
  pages/summary_page.cpp pages/summary_page.h
  pages/history_page.cpp pages/history_page.h
  pages/history_list.cpp pages/history_list.h
  pages/charts_page.cpp pages/charts_page.h)
list(APPEND MORV_SCREEN_LIBS morv_bar_chart)

morv_add_gtest(reading_pages_test
  SOURCES pages/summary_page_test.cpp pages/history_page_test.cpp pages/charts_page_test.cpp
  LIBS morv_app_screens Qt6::Charts)
