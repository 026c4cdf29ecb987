#include "link/serialport.h"

#include <cstdint>
#include <windows.h>

// The Windows back end: the port is a communications device opened by its "\\.\COMn" name; the
// system keeps the line settings and the read and write bounds with the handle, so a read or a
// write is one blocking call.
//
// The session keeps a port as an int. A kernel handle of a 64-bit Windows process is a 32-bit
// value sign-extended to the pointer's width (the system documents this so that 32-bit and
// 64-bit processes can hand handles to each other), so the int holds it exactly, and the
// invalid handle (all bits set) is InvalidHandle (-1) on both sides. An open that would not
// survive the round trip is refused rather than kept in a form that names another handle.
namespace zlink {
namespace {

HANDLE toHandle(int handle) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle));
}

bool fitsInt(HANDLE h) {
    const auto value = reinterpret_cast<std::intptr_t>(h);
    return value >= INT32_MIN && value <= INT32_MAX && static_cast<int>(value) != InvalidHandle;
}

// Built from an all-zero record, never from the port's current state: 19200 8N1 in binary mode,
// DTR and RTS switched off and left off, no flow control of any kind, no character replaced or
// discarded, no abort on errors.
bool applyLineSettings(HANDLE h) {
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    dcb.BaudRate = CBR_19200;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fAbortOnError = FALSE;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    return SetCommState(h, &dcb) != FALSE;
}

// The bounds straight into the system's time-out record: the interval between received bytes,
// the total read bound per byte and constant, the total write bound per byte and constant.
bool applyTimeouts(HANDLE h, const CommTimeouts& t) {
    COMMTIMEOUTS ct{};
    ct.ReadIntervalTimeout = static_cast<DWORD>(t.readInterval);
    ct.ReadTotalTimeoutMultiplier = static_cast<DWORD>(t.readPerByte);
    ct.ReadTotalTimeoutConstant = static_cast<DWORD>(t.readConstant);
    ct.WriteTotalTimeoutMultiplier = static_cast<DWORD>(t.writePerByte);
    ct.WriteTotalTimeoutConstant = static_cast<DWORD>(t.writeConstant);
    return SetCommTimeouts(h, &ct) != FALSE;
}

// What a record of DWORDs can hold; an interval of all bits set would change the meaning of a
// read (return at once), so it is out of range as well.
bool representable(const CommTimeouts& t) {
    const std::int64_t limit = 0xFFFFFFFELL;
    for (std::int64_t v :
         {t.readInterval, t.readPerByte, t.readConstant, t.writePerByte, t.writeConstant})
        if (v < 0 || v > limit)
            return false;
    return true;
}

} // namespace

OpenResult OpenSerial(const std::string& devicePath, const TimeoutPlan& timeouts) {
    OpenResult result;
    // Read and write, no sharing with any other program, only an existing device, synchronous.
    const HANDLE h = CreateFileA(devicePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        result.error = OpenError::Open;
        return result;
    }
    if (!fitsInt(h)) {
        CloseHandle(h);
        result.error = OpenError::Open;
        return result;
    }
    if (!applyLineSettings(h)) {
        CloseHandle(h);
        result.error = OpenError::LineSettings;
        return result;
    }
    if (!timeouts.valid || !representable(timeouts.timeouts) ||
        !applyTimeouts(h, timeouts.timeouts)) {
        CloseHandle(h);
        result.error = OpenError::Timeouts;
        return result;
    }
    result.handle = static_cast<int>(reinterpret_cast<std::intptr_t>(h));
    return result;
}

void CloseSerial(int handle) {
    if (handle == InvalidHandle)
        return;
    (void)CloseHandle(toHandle(handle));
}

void PurgeSerial(int handle) {
    // Both buffers cleared; operations in progress are not aborted (there are none: every
    // operation of the session is synchronous).
    (void)PurgeComm(toHandle(handle), PURGE_TXCLEAR | PURGE_RXCLEAR);
}

IoResult WriteSerial(int handle, const std::uint8_t* data, std::size_t length) {
    IoResult result;
    DWORD written = 0;
    // A frame is at most a few hundred bytes, far below what one call takes.
    if (!WriteFile(toHandle(handle), data, static_cast<DWORD>(length), &written, nullptr)) {
        result.ok = false; // the device itself failed, an adapter pulled out for one
        return result;
    }
    result.count = written;
    return result;
}

IoResult ReadSerial(int handle, std::uint8_t* data, std::size_t length) {
    IoResult result;
    DWORD received = 0;
    if (!ReadFile(toHandle(handle), data, static_cast<DWORD>(length), &received, nullptr)) {
        result.ok = false;
        return result;
    }
    result.count = received; // a time-out delivers what has arrived, possibly nothing
    return result;
}

} // namespace zlink
