#pragma once
// Ownership of a C library's handle: a unique_ptr that frees it with the
// library's own function, e.g. BKCHandle<GKeyFile, g_key_file_free> or
// BKCHandle<CURLU, curl_url_cleanup>. Only <memory> is needed here; the
// library's header comes with the caller.

#include <memory>

template <auto Free>
struct BKFreeWith {
  template <typename T>
  void operator()(T* handle) const {
    if (handle) Free(handle);
  }
};

template <typename T, auto Free>
using BKCHandle = std::unique_ptr<T, BKFreeWith<Free>>;
