// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recycle_bin.h"

#include <QDir>
#include <mutex>
#include <string>
#include <vector>

#include "platform/system/recycle_bin.h"

#include "platform/system/win32.h"

#include <shobjidl.h>

namespace lumiver::test {

namespace {

// What the stand-in answers and was asked. Set by a test on its own thread
// before it acts; read by the workers that delete.
struct State {
    // The test's thread and the deleting workers share what follows, so setting it, carrying out
    // deletes and reading the record back are done under this lock.
    std::mutex mutex;
    ShellAnswers answers;
    ShellRecord record;
    // Absolute and with backslashes; PerformOperations() appends names that bring their own
    // leading backslash.
    std::wstring bin;
    // Takes no lock itself: SetOperationFlags() calls it with the mutex already held, and
    // std::mutex cannot be locked twice by one thread.
    HRESULT notImplemented() const { return answers.notImplemented ? E_NOTIMPL : S_OK; }
};
State state;

// The shell's file operation as the tests play it: it tells the sink what
// the real shell would (whether the delete would go to the Bin), deletes
// only what the sink lets through, moving it into the tests' own Bin, and
// reports how it went. Nothing else is asked of it.
class FakeOperation final : public IFileOperation {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // IFileOperation derives from IUnknown alone, so one pointer serves both interfaces. The
        // caller owns the reference added here.
        if (iid == IID_IUnknown || iid == IID_IFileOperation) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is copied first, as the member is gone once the object has deleted itself.
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Advise(IFileOperationProgressSink* sink, DWORD* cookie) override {
        if (FAILED(state.notImplemented()))
            return state.notImplemented();
        // Kept without a reference of its own, so the sink must outlive PerformOperations() or be
        // taken off with Unadvise().
        sink_ = sink;
        *cookie = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override {
        sink_ = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetOperationFlags(DWORD flags) override {
        const std::lock_guard lock(state.mutex);
        // The flags are recorded even when the answer is E_NOTIMPL, so a test can still see what
        // was asked.
        state.record.flags = flags;
        return state.notImplemented();
    }
    HRESULT STDMETHODCALLTYPE DeleteItem(IShellItem* item, IFileOperationProgressSink*) override {
        // The queue holds its own reference to each item until PerformOperations() releases it.
        // The sink passed for the single item is not used; reports go to the one given to
        // Advise().
        item->AddRef();
        items_.push_back(item);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PerformOperations() override {
        // Held for the whole run, the sink's callbacks included, so a callback must not call
        // shellRecord() or useTestRecycleBin() on this thread: both take the same mutex.
        const std::lock_guard lock(state.mutex);
        for (IShellItem* item : items_) {
            // This flag is how the sink learns whether the file would be recycled; 0 stands for a
            // delete that would be permanent.
            const DWORD flags = state.answers.wouldRecycle ? TSF_DELETE_RECYCLE_IF_POSSIBLE : 0;
            // A refused item stays where it is, is not counted and gets no PostDeleteItem(). The
            // items after it are still offered.
            if (FAILED(sink_->PreDeleteItem(flags, item))) {
                aborted_ = true;
                item->Release();
                continue;
            }
            // Counted as soon as the sink agrees, so a delete that then fails with deleteResult
            // counts too.
            ++state.record.deletes;
            HRESULT result = state.answers.deleteResult;
            wchar_t* path = nullptr;
            // With a failing deleteResult the file is left in place, and only the sink hears of
            // the failure.
            if (SUCCEEDED(result) && SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
                // The last backslash is kept: C:\work\a.j2l gives \a.j2l, ready to follow the bin
                // folder.
                const std::wstring name =
                    std::wstring(path).substr(std::wstring(path).rfind(L'\\'));
                // As in the real Bin, files of one name each get a place.
                DWORD error = ERROR_ALREADY_EXISTS;
                // The starting error only lets the loop begin. MoveFileW does not replace an
                // existing file, so a third a.j2l finds a.j2l and a.j2l.2 taken and becomes
                // a.j2l.3. Success or another error ends the search.
                for (int n = 1; error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS; ++n) {
                    const std::wstring to =
                        state.bin + name + (n == 1 ? L"" : L"." + std::to_wstring(n));
                    error = ::MoveFileW(path, to.c_str()) ? 0 : ::GetLastError();
                }
                if (error)
                    result = HRESULT_FROM_WIN32(error);
                ::CoTaskMemFree(path);
            }
            // A failure of one item is told here alone; the result of PerformOperations() speaks
            // only of refusals.
            sink_->PostDeleteItem(flags, item, result, nullptr);
            item->Release();
        }
        items_.clear();
        return aborted_ ? COPYENGINE_E_USER_CANCELLED : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAnyOperationsAborted(BOOL* aborted) override {
        *aborted = aborted_;
        return S_OK;
    }
    // Nothing else is asked of it.
    HRESULT STDMETHODCALLTYPE SetProgressMessage(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetProgressDialog(IOperationsProgressDialog*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetProperties(IPropertyChangeArray*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetOwnerWindow(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ApplyPropertiesToItem(IShellItem*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ApplyPropertiesToItems(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RenameItem(IShellItem*, LPCWSTR,
                                         IFileOperationProgressSink*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RenameItems(IUnknown*, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE MoveItem(IShellItem*, IShellItem*, LPCWSTR,
                                       IFileOperationProgressSink*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE MoveItems(IUnknown*, IShellItem*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyItem(IShellItem*, IShellItem*, LPCWSTR,
                                       IFileOperationProgressSink*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CopyItems(IUnknown*, IShellItem*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteItems(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE NewItem(IShellItem*, DWORD, LPCWSTR, LPCWSTR,
                                      IFileOperationProgressSink*) override {
        return E_NOTIMPL;
    }

private:
    // Starts at one: the reference that makeStandIn() hands to its caller, who gives it back with
    // Release().
    ULONG references_ = 1;
    IFileOperationProgressSink* sink_ = nullptr;
    std::vector<IShellItem*> items_;
    BOOL aborted_ = FALSE;
};

// Has the signature setFileOperationMaker() takes. A failing makeResult is returned as it is with
// a null pointer, which plays a shell that cannot make the operation.
long makeStandIn(IFileOperation** made) {
    const std::lock_guard lock(state.mutex);
    if (FAILED(state.answers.makeResult)) {
        *made = nullptr;
        return state.answers.makeResult;
    }
    *made = new FakeOperation;
    return S_OK;
}

} // namespace

void useTestRecycleBin(const QString& folder, const ShellAnswers& answers) {
    // Made beforehand, because MoveFileW does not create missing folders.
    QDir().mkpath(folder);
    {
        const std::lock_guard lock(state.mutex);
        state.answers = answers;
        // Each call starts a new count, so a test does not see the deletes of the one before.
        state.record = {};
        state.bin = QDir::toNativeSeparators(QDir(folder).absolutePath()).toStdWString();
    }
    // Installed last, so that an operation made through it finds the answers and the folder
    // already set.
    recyclebin::setFileOperationMaker(makeStandIn);
}

ShellRecord shellRecord() {
    // Returns a copy taken under the lock; it waits for a running PerformOperations() to finish.
    const std::lock_guard lock(state.mutex);
    return state.record;
}

} // namespace lumiver::test
