// The process's list of held adapter locks and the adapter-level operations.
#include <cstring>

#include "ubocli/os/adapter_lock.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/debug_texts.h"

namespace ubo {

CAdapterLockHandler::CAdapterLockHandler() {
    OrvUxDbgPrint(kDbgLock, 4, "<> CAdapterLockHandler\n");
}

CAdapterLockHandler::~CAdapterLockHandler() {
    // The objects stay; their descriptors close, which drops the locks.
    for (CLock* l = head; l != nullptr; l = l->next) {
        try {
            CloseLock(*l);
        } catch (ORV_STATUS) {
        }
    }
}

CAdapterLockHandler& AdapterLockList() {
    static CAdapterLockHandler list;
    return list;
}

CLock* findAdapterInList(CAdapterLockHandler& list, const CLock& lock, CLock** predecessor) {
    CLock* prev = nullptr;
    CLock* found = nullptr;
    for (CLock* l = list.head; l != nullptr; prev = l, l = l->next) {
        if (std::strcmp(l->path, lock.path) == 0) {
            found = l;
            break;
        }
    }
    if (predecessor) *predecessor = found ? prev : nullptr;
    return found;
}

CLock* getLastAdapter(CAdapterLockHandler& list) {
    CLock* l = list.head;
    while (l != nullptr && l->next != nullptr) l = l->next;
    return l;
}

CLock* addAdapter(CAdapterLockHandler& list, CLock* lock) {
    if (list.head == nullptr) {
        list.head = lock;
        return lock;
    }
    if (CLock* existing = findAdapterInList(list, *lock, nullptr)) return existing;
    getLastAdapter(list)->next = lock;
    return lock;
}

CLock* delAdapter(CAdapterLockHandler& list, const CLock& lock) {
    CLock* prev = nullptr;
    CLock* found = findAdapterInList(list, lock, &prev);
    if (found) {
        (prev ? prev->next : list.head) = found->next;
        found->next = nullptr;
    }
    return found;
}

int32_t TakeAdapter(CAdapterLockHandler& list, const char* adapter, int32_t access) {
    OrvUxDbgPrint(kDbgLock, 4, "-> TakeAdapter, (ACC:%s)\n", AccessTypeText(access));
    int32_t answer = 1;
    if (access == ORV_ACC_READ_WRITE) {
        auto* lock = new CLock(adapter);
        // This process has it open read-write already: both opens share the lock.
        if (findAdapterInList(list, *lock, nullptr)) {
            delete lock;
        } else {
            bool taken = false;
            try {
                taken = TakeLock(*lock, adapter);
            } catch (...) {
                delete lock;
                throw;
            }
            if (taken) {
                addAdapter(list, lock);
            } else {
                delete lock;
                answer = 0;
            }
        }
    }
    OrvUxDbgPrint(kDbgLock, 2, "<- TakeAdapter\n");
    return answer;
}

void ReleaseAdapter(CAdapterLockHandler& list, const char* adapter) {
    OrvUxDbgPrint(kDbgLock, 4, "-> ReleaseAdapter\n");
    CLock probe(adapter);
    if (CLock* held = delAdapter(list, probe)) delete held;  // closing drops the record lock
    OrvUxDbgPrint(kDbgLock, 2, "<- ReleaseAdapter\n");
}

int32_t QuerryAdapter(CAdapterLockHandler& list, const char* adapter) {
    OrvUxDbgPrint(kDbgLock, 4, "-> QuerryAdapter\n");
    CLock probe(adapter);
    int32_t avl =
        findAdapterInList(list, probe, nullptr) ? ORV_AVL_READ_WRITE : QuerryLock(probe, adapter);
    OrvUxDbgPrint(kDbgLock, 2, "<- QuerryAdapter, (AVL:%s)\n", AvailabilityText(avl));
    return avl;
}

}  // namespace ubo
