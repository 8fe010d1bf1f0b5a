// The few WASI calls the program makes, on the page's terminal: standard
// input from `read(size)`, standard output and error to `write(bytes)`.
// Either may answer at once or with a promise; the caller's mode (JSPI or
// asyncify) decides how the program waits for it. Standard input is a
// console, which has no offset to seek. proc_exit and an interruption end
// the program by throwing { exitStatus }.

const success = 0;
const badDescriptor = 8;
const invalid = 28;
const noSeek = 70;

export function exitWith(status) {
  return { exitStatus: status };
}

export function createWasi({ memory, read, write }) {
  const view = () => new DataView(memory().buffer);
  const bytes = () => new Uint8Array(memory().buffer);

  // The (address, length) pairs of an iovec list.
  function pieces(iovs, count) {
    const data = view();
    const list = [];
    for (let i = 0; i < count; i++) {
      list.push([data.getUint32(iovs + 8 * i, true), data.getUint32(iovs + 8 * i + 4, true)]);
    }
    return list;
  }
  const total = (list) => list.reduce((sum, [, length]) => sum + length, 0);

  function afterRead(list, nread, chunk) {
    const memoryBytes = bytes();
    let at = 0;
    for (const [address, length] of list) {
      const part = chunk.subarray(at, at + length);
      memoryBytes.set(part, address);
      at += part.length;
    }
    view().setUint32(nread, at, true);
    return success;
  }

  return {
    fd_read(fd, iovs, count, nread) {
      if (fd !== 0) return badDescriptor;
      const list = pieces(iovs, count);
      const chunk = read(total(list));
      if (chunk instanceof Promise) return chunk.then((got) => afterRead(list, nread, got));
      return afterRead(list, nread, chunk);
    },
    fd_write(fd, iovs, count, nwritten) {
      if (fd !== 1 && fd !== 2) return badDescriptor;
      const list = pieces(iovs, count);
      const size = total(list);
      // A copy: the program reuses its buffer before the terminal has shown it.
      const data = new Uint8Array(size);
      let at = 0;
      for (const [address, length] of list) {
        data.set(bytes().subarray(address, address + length), at);
        at += length;
      }
      const finish = () => {
        view().setUint32(nwritten, size, true);
        return success;
      };
      const done = write(data);
      return done instanceof Promise ? done.then(finish) : finish();
    },
    fd_seek(fd) {
      return fd <= 2 ? noSeek : badDescriptor;
    },
    fd_close() {
      return success;
    },
    // Only asked after a read or write found its stream not ready, which
    // never happens here: every subscription is ready at once.
    poll_oneoff(subscriptions, events, count, nevents) {
      const data = view();
      for (let i = 0; i < count; i++) {
        const event = events + 32 * i;
        data.setBigUint64(event, data.getBigUint64(subscriptions + 48 * i, true), true);
        data.setUint16(event + 8, success, true);
        data.setUint8(event + 10, data.getUint8(subscriptions + 48 * i + 8));
        data.setBigUint64(event + 16, 1n, true);
        data.setUint16(event + 24, 0, true);
      }
      data.setUint32(nevents, count, true);
      return count > 0 ? success : invalid;
    },
    proc_exit(status) {
      throw exitWith(status);
    },
  };
}
