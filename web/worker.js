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
//                captures: [...], entries: {...}}
//               {id, type: "ranks", ranks: {...}}, after "done" where
//                entries were kept
//               {id, type: "failed", message}
// The lines of each capture and the entries come as typed arrays, as the
// module hands them out (see listprep_web.cpp), moved rather than copied.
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
// SIZE bytes of the chunk read last, and reports progress through
// ON_BYTES.
function fileReader(file, onBytes) {
  const sync = new FileReaderSync();
  let position = 0;
  let chunk = new Uint8Array(0);
  let at = 0;
  return {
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
      maxTextBytes: keep.textBytes,
      maxEntries: keep.entries,
    }, output);
    const total = files.reduce((sum, file) => sum + file.size, 0);
    let before = 0;
    let reported = 0;
    const captures = [];
    const transfer = [];
    for (const file of files) {
      const reader = fileReader(file, (position) => {
        const done = before + position;
        if (done - reported >= kProgressStep || done === total) {
          reported = done;
          postMessage({id, type: "progress", done, total});
        }
      });
      const started = performance.now();
      const result = run.convert(reader, file.name);
      const capture = {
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
        lineStarts: result.lineStarts,
        text: result.text,
        places: result.places,
        linesCut: result.linesCut,
      };
      captures.push(capture);
      for (const key of ["roles", "reasons", "lineEntries", "lineStarts",
                         "text", "places"]) {
        transfer.push(capture[key].buffer);
      }
      before += file.size;
    }
    const entries = keep.entries > 0 ? run.entries() : null;
    if (entries) {
      transfer.push(entries.text.buffer, entries.capture.buffer,
                    entries.number.buffer);
    }
    postMessage({
      id,
      type: "done",
      output: output.blob(),
      outputName: run.outputName(),
      format: run.format(),
      captures,
      entries,
    }, transfer);
    // What the table sorts by comes after the table: the page shows the
    // entries in their order meanwhile.
    if (entries) {
      const ranks = run.ranks();
      postMessage({id, type: "ranks", ranks},
                  Object.values(ranks).map((column) => column.ranks.buffer));
    }
    run.delete();
  } catch (e) {
    postMessage({id, type: "failed", message: String(e && e.message || e)});
  }
};
