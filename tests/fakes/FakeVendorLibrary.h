// The fake of a vendor library in tests, built by zk_fake_vendor_library from
// the binding's own export list: ZK_FAKE_VENDOR_EXPORTS(LIST) before the
// definitions declares every export with C linkage, so a definition with
// another result or other arguments does not compile, and takes every
// export's address, so a fake that lacks one does not link.
#pragma once

using TFakeVendorExport = void (*)();

#define ZK_FAKE_DECLARATION(name, result, arguments) extern "C" result name arguments;
#define ZK_FAKE_ADDRESS(name, result, arguments) reinterpret_cast<TFakeVendorExport>(&name),

#define ZK_FAKE_VENDOR_EXPORTS(LIST) \
    LIST(ZK_FAKE_DECLARATION)        \
    [[gnu::used]] static const TFakeVendorExport FakeVendorExports[] = {LIST(ZK_FAKE_ADDRESS)}
