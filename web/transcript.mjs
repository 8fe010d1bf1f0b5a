// What the program has written in a run, as its standard output's file
// would hold it (the prompts, the tables with their tabs, \n line ends, no
// echo of the keys), for the page to save and print. Up to `limit` bytes:
// past that it keeps the start, and says so, so that the largest count
// runs in bounded memory.

export function createTranscript(limit = 16 << 20) {
  const chunks = [];
  let size = 0;
  let cut = false;
  return {
    add(bytes) {
      const room = limit - size;
      if (bytes.length > room) cut = true;
      if (room <= 0) return;
      const kept = bytes.length > room ? bytes.slice(0, room) : bytes;
      chunks.push(kept);
      size += kept.length;
    },
    blob: () => new Blob(chunks, { type: 'text/plain;charset=utf-8' }),
    text: () => {
      const decoder = new TextDecoder();
      return chunks.map((chunk) => decoder.decode(chunk, { stream: true })).join('') + decoder.decode();
    },
    // Whether more was written than is kept.
    get cut() {
      return cut;
    },
  };
}
