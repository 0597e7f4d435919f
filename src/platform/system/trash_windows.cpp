// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/recycle_bin.h"
#include "platform/system/trash.h"

#include "platform/system/error.h"
#include "platform/system/file_names.h"
#include "platform/system/win32.h"

#include <shellapi.h>
#include <shobjidl.h>

#include <atomic>

namespace lumiver::recyclebin {

namespace {

long makeShellOperation(IFileOperation** made) {
    return ::CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(made));
}

std::atomic<FileOperationMaker> maker{makeShellOperation};

// Releases a COM pointer when it goes.
template <class T> class Com {
public:
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() {
        if (p_)
            p_->Release();
    }
    T** out() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

// COM on this thread for as long as the operation runs; a thread that has
// it already keeps its own.
class ComScope {
public:
    ComScope() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope() {
        if (SUCCEEDED(result_))
            ::CoUninitialize();
    }

private:
    HRESULT result_;
};

// Hears what the shell does with the one file: before it deletes, whether
// the delete would go to the Bin (a delete that would not is refused here,
// before anything happens to the file); afterwards, how it went.
class RecycleSink final : public IFileOperationProgressSink {
public:
    bool refused() const { return refused_; }
    bool deleted() const { return posted_; }
    HRESULT result() const { return result_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IFileOperationProgressSink) {
            *out = static_cast<IFileOperationProgressSink*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the stack of the call that advises it, and outlives the
    // operation: counting is for the shell's sake alone.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }

    HRESULT STDMETHODCALLTYPE PreDeleteItem(DWORD flags, IShellItem*) override {
        if (flags & TSF_DELETE_RECYCLE_IF_POSSIBLE)
            return S_OK;
        refused_ = true;
        return HRESULT_FROM_WIN32(ERROR_CANCELLED);
    }
    HRESULT STDMETHODCALLTYPE PostDeleteItem(DWORD, IShellItem*, HRESULT result,
                                             IShellItem*) override {
        posted_ = SUCCEEDED(result);
        if (FAILED(result) && !refused_)
            result_ = result;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE StartOperations() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE FinishOperations(HRESULT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PreRenameItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostRenameItem(DWORD, IShellItem*, LPCWSTR, HRESULT,
                                             IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PostMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT,
                                           IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PostCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT,
                                           IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreNewItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostNewItem(DWORD, IShellItem*, LPCWSTR, LPCWSTR, DWORD, HRESULT,
                                          IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UpdateProgress(UINT, UINT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResetTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PauseTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResumeTimer() override { return S_OK; }

private:
    ULONG references_ = 1;
    bool refused_ = false;
    bool posted_ = false;
    HRESULT result_ = S_OK;
};

// The drive or share a path is on, as the user knows it ("E:\").
std::wstring rootOf(const std::wstring& path) {
    wchar_t root[MAX_PATH + 1] = {};
    if (::GetVolumePathNameW(path.c_str(), root, MAX_PATH))
        return root;
    return path;
}

// Names in a refusal stand isolated, as every name in a sentence of ours.
std::string isolated(const std::wstring& name) {
    return "'" + isolatedName(fromWide(name)).toStdString() + "'";
}

TrashResult refusedBecause(std::string why) { return {false, QString::fromStdString(why)}; }

[[noreturn]] void fail(HRESULT result) {
    const DWORD code = HRESULT_FACILITY(result) == FACILITY_WIN32 ? HRESULT_CODE(result) : result;
    throw Error(reasonOf(code), errnoOf(code));
}

} // namespace

FileOperationMaker setFileOperationMaker(FileOperationMaker next) {
    return maker.exchange(next ? next : makeShellOperation);
}

TrashResult moveToRecycleBin(const std::wstring& path) {
    const ComScope com;
    const std::string noShell = "this system's shell cannot move files to the Recycle Bin";
    Com<IFileOperation> operation;
    if (FAILED(maker.load()(operation.out())) || !operation.get())
        return refusedBecause(noShell);
    // No window of the shell's own: no confirmation, no progress, no error
    // box. The question, where there is one, is ours.
    const DWORD flags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT |
                        FOFX_RECYCLEONDELETE | FOFX_EARLYFAILURE;
    if (const HRESULT set = operation->SetOperationFlags(flags); set == E_NOTIMPL)
        return refusedBecause(noShell);
    else if (FAILED(set))
        fail(set);

    Com<IShellItem> item;
    if (const HRESULT made =
            ::SHCreateItemFromParsingName(path.c_str(), nullptr, IID_PPV_ARGS(item.out()));
        FAILED(made))
        fail(made);
    RecycleSink sink;
    DWORD cookie = 0;
    if (const HRESULT advised = operation->Advise(&sink, &cookie); advised == E_NOTIMPL)
        return refusedBecause(noShell);
    else if (FAILED(advised))
        fail(advised);
    HRESULT done = operation->DeleteItem(item.get(), nullptr);
    if (SUCCEEDED(done))
        done = operation->PerformOperations();
    operation->Unadvise(cookie);

    if (sink.refused())
        return refusedBecause("the Recycle Bin of " + isolated(rootOf(path)) +
                              " does not take it (a drive without a Recycle Bin, or a file too "
                              "large for it)");
    if (done == E_NOTIMPL)
        return refusedBecause(noShell);
    if (FAILED(sink.result()))
        fail(sink.result());
    if (FAILED(done))
        fail(done);
    if (!sink.deleted())
        fail(HRESULT_FROM_WIN32(ERROR_CANCELLED));
    return {true, {}};
}

} // namespace lumiver::recyclebin

namespace lumiver {

QString trashName() { return QStringLiteral("Recycle Bin"); }

} // namespace lumiver
