// The page's worker: converts captures with the module above, reading each
// file in chunks, so that the page stays responsive and memory stays
// bounded whatever the size of the capture.
//
// Message in:  {id, files: [File], options: {format, screen, layout},
//               keep: {lines, entries, textBytes}}
// Messages out: {id, type: "ready", codePage437, roleNames, reasonNames,
//               outputNames}
//               {id, type: "progress", done, total}
//               {id, type: "done", output: Blob, outputName, format,
//                captures: [...]}
//               {id, type: "failed", message}
"use strict";

const kChunk = 4 << 20;         // bytes read from a file at once
const kBlobPart = 16 << 20;     // output collected before it goes to a Blob
const kProgressStep = 1 << 20;  // bytes between two progress messages

const modulePromise = createListprep();

modulePromise.then((M) => {
  postMessage({
    type: "ready",
    codePage437: M.codePage437(),
    roleNames: M.roleNames(),
    reasonNames: M.reasonNames(),
    outputNames: M.outputNames(),
  });
});

// Collects the output as Blob parts, so that it leaves the worker's
// memory as it grows.
function outputCollector() {
  const blobs = [];
  let pending = [];
  let pendingSize = 0;
  return {
    write(view) {
      pending.push(view.slice());
      pendingSize += view.length;
      if (pendingSize >= kBlobPart) {
        blobs.push(new Blob(pending));
        pending = [];
        pendingSize = 0;
      }
      return true;
    },
    blob() {
      blobs.push(new Blob(pending));
      pending = [];
      return new Blob(blobs, {type: "application/octet-stream"});
    },
  };
}

// Reads FILE in chunks for the conversion: read(size) hands out at most
// SIZE bytes of the chunk read last.  Keeps the first KEEP bytes for the
// page to show, and reports progress through ON_BYTES.
function fileReader(file, keep, onBytes) {
  const sync = new FileReaderSync();
  let position = 0;
  let chunk = new Uint8Array(0);
  let at = 0;
  const kept = new Uint8Array(Math.min(keep, file.size));
  return {
    kept,
    read(size) {
      if (at === chunk.length) {
        if (position >= file.size) return new Uint8Array(0);
        const end = Math.min(file.size, position + kChunk);
        try {
          chunk = new Uint8Array(
              sync.readAsArrayBuffer(file.slice(position, end)));
        } catch (e) {
          return null;
        }
        if (position < kept.length) {
          kept.set(chunk.subarray(0, kept.length - position), position);
        }
        position = end;
        at = 0;
        onBytes(position);
      }
      const n = Math.min(size, chunk.length - at);
      const piece = chunk.subarray(at, at + n);
      at += n;
      return piece;
    },
  };
}

onmessage = async (event) => {
  const {id, files, options, keep} = event.data;
  try {
    const M = await modulePromise;
    const output = outputCollector();
    const run = new M.PageRun({
      format: options.format,
      screen: options.screen,
      layout: options.layout,
      maxLines: keep.lines,
      maxEntries: keep.entries,
    }, output);
    const total = files.reduce((sum, file) => sum + file.size, 0);
    let before = 0;
    let reported = 0;
    const captures = [];
    for (const file of files) {
      const reader = fileReader(file, keep.textBytes, (position) => {
        const done = before + position;
        if (done - reported >= kProgressStep || done === total) {
          reported = done;
          postMessage({id, type: "progress", done, total});
        }
      });
      const started = performance.now();
      const result = run.convert(reader);
      captures.push({
        name: file.name,
        size: file.size,
        milliseconds: performance.now() - started,
        entries: result.entries,
        readFailed: result.readFailed,
        noEntries: result.noEntries,
        terminalCodes: result.terminalCodes,
        anotherLayout: result.anotherLayout,
        roles: result.roles,
        reasons: result.reasons,
        lineEntries: result.lineEntries,
        keptEntries: result.keptEntries,
        entryText: result.entryText,
        text: reader.kept,
        textComplete: reader.kept.length === file.size,
        crEndsLines: M.crEndsLines(reader.kept.subarray(0, 65536)),
      });
      before += file.size;
    }
    const message = {
      id,
      type: "done",
      output: output.blob(),
      outputName: run.outputName(),
      format: run.format(),
      captures,
    };
    run.delete();
    const transfer = [];
    for (const c of captures) {
      transfer.push(c.roles.buffer, c.reasons.buffer, c.lineEntries.buffer,
                    c.text.buffer);
    }
    postMessage(message, transfer);
  } catch (e) {
    postMessage({id, type: "failed", message: String(e && e.message || e)});
  }
};
