// The language server's standard output as the language client must read it.
//
// On Windows the program writes its standard output in text mode, where the
// C runtime turns every LF into CR LF: each header of a message then ends in
// CR CR LF, which no LSP client reads. The bodies are JSON without a raw line
// end, so the translation touched the headers alone, and taking one CR off
// before every LF gives back the bytes the server meant, exactly. The stream
// decides from the first line it sees: a server that writes its headers as
// they should be (any server on Linux, a Windows one in binary mode) passes
// through untouched.
import { Transform, TransformCallback } from 'node:stream';

const CR = 0x0d;
const LF = 0x0a;

export class ServerOutput extends Transform {
  private mode: 'undecided' | 'repair' | 'pass' = 'undecided';
  private held = Buffer.alloc(0); // undecided: all so far; repair: a CR at a chunk's end

  _transform(chunk: Buffer, _encoding: BufferEncoding, done: TransformCallback): void {
    let data = Buffer.concat([this.held, chunk]);
    this.held = Buffer.alloc(0);
    if (this.mode === 'undecided') {
      const lf = data.indexOf(LF);
      if (lf < 0) {
        this.held = data;
        return done();
      }
      this.mode = lf >= 2 && data[lf - 1] === CR && data[lf - 2] === CR ? 'repair' : 'pass';
    }
    if (this.mode === 'pass') return done(null, data);
    // A CR at the end may be one the runtime put before an LF still to come.
    if (data.length > 0 && data[data.length - 1] === CR) {
      this.held = data.subarray(data.length - 1);
      data = data.subarray(0, data.length - 1);
    }
    const out = Buffer.alloc(data.length);
    let n = 0;
    for (let i = 0; i < data.length; ++i) {
      if (data[i] === CR && data[i + 1] === LF) continue;
      out[n++] = data[i];
    }
    done(null, out.subarray(0, n));
  }

  _flush(done: TransformCallback): void {
    done(null, this.held);
  }
}
