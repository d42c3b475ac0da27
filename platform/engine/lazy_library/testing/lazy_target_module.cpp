// A library that lazy_library_win_test.cpp loads on first use: morv_lazy_target.dll, built once
// for each folder it lies in and told apart by MORV_TEST_MODULE_MARK.

extern "C" __declspec(dllexport) const char* MorvLazyTargetMark() {
  return MORV_TEST_MODULE_MARK;
}
