#!/usr/bin/env python3
"""An imitation of both AI services over HTTP/2 (TLS with ALPN "h2", 127.0.0.1), for the
benchmark of a whole set's names: every request is answered as a stream of server-sent
events in the shapes the services document, numbered names for the tracks the prompt asks
for, at a set output speed after a first-token delay. The program's own test imitation
speaks HTTP/1.1 only, so that one cannot show what parallel streams on one connection do.

usage: imitation.py CERT KEY PORT_FILE TOKENS_PER_SECOND [FIRST_TOKEN_MS]
Writes the port it listens on to PORT_FILE, then serves until killed. Each answered stream
prints "first <seconds>" (its first token) and "last <seconds>" (since its connection's first request) to stdout."""
import asyncio, json, re, ssl, sys, time

import h2.config, h2.connection, h2.events

CERT, KEY, PORT_FILE = sys.argv[1:4]
SPEED = float(sys.argv[4])
FIRST_MS = int(sys.argv[5]) if len(sys.argv) > 5 else 600

def name_of(n):
    # As long as a real name of a set: with its number and frame some 18 tokens of the answer.
    return "Fake Artist %d - A Much Longer Song Title Number %d" % (n, n)


def asked_numbers(prompt):
    at = prompt.find("Now transform these tracks:")
    return [int(m) for m in re.findall(r"^(\d+)\. ", prompt[max(at, 0):], re.M)]


def sse(event, data):
    return ("event: %s\ndata: %s\n\n" % (event, json.dumps(data))).encode()


def claude_events(answer):
    yield 0, sse("message_start", {"type": "message_start", "message": {"id": "msg_h2", "type": "message",
             "role": "assistant", "content": [], "stop_reason": None, "usage": {"input_tokens": 1, "output_tokens": 1}}})
    yield 0, sse("content_block_start", {"type": "content_block_start", "index": 0,
                                         "content_block": {"type": "text", "text": ""}})
    tokens = [answer[i:i + 4] for i in range(0, len(answer), 4)]
    for t in tokens:
        yield 1, sse("content_block_delta", {"type": "content_block_delta", "index": 0,
                                             "delta": {"type": "text_delta", "text": t}})
    yield 0, sse("content_block_stop", {"type": "content_block_stop", "index": 0})
    yield 0, sse("message_delta", {"type": "message_delta", "delta": {"stop_reason": "end_turn", "stop_sequence": None},
                                   "usage": {"output_tokens": len(tokens)}})
    yield 0, sse("message_stop", {"type": "message_stop"})


def gemini_events(answer):
    tokens = [answer[i:i + 4] for i in range(0, len(answer), 4)]
    for i, t in enumerate(tokens):
        r = {"candidates": [{"content": {"parts": [{"text": t}], "role": "model"}, "index": 0}], "modelVersion": "h2"}
        if i + 1 == len(tokens):
            r["candidates"][0]["finishReason"] = "STOP"
            r["usageMetadata"] = {"candidatesTokenCount": len(tokens)}
        yield 1, ("data: %s\r\n\r\n" % json.dumps(r)).encode()


class Connection(asyncio.Protocol):
    def connection_made(self, transport):
        self.transport = transport
        self.conn = h2.connection.H2Connection(config=h2.config.H2Configuration(client_side=False))
        self.conn.initiate_connection()
        self.transport.write(self.conn.data_to_send())
        self.bodies, self.heads, self.window = {}, {}, asyncio.Event()
        self.start = None

    def data_received(self, data):
        for event in self.conn.receive_data(data):
            if isinstance(event, h2.events.RequestReceived):
                self.start = self.start or time.monotonic()
                self.heads[event.stream_id] = dict(event.headers)
                self.bodies[event.stream_id] = b""
            elif isinstance(event, h2.events.DataReceived):
                self.bodies[event.stream_id] += event.data
                self.conn.acknowledge_received_data(event.flow_controlled_length, event.stream_id)
            elif isinstance(event, h2.events.StreamEnded):
                asyncio.ensure_future(self.answer(event.stream_id))
            elif isinstance(event, h2.events.WindowUpdated):
                self.window.set()
        self.transport.write(self.conn.data_to_send())

    async def send(self, stream, data):
        while data:
            room = min(self.conn.local_flow_control_window(stream), self.conn.max_outbound_frame_size)
            if room <= 0:
                self.window.clear()
                await self.window.wait()
                continue
            self.conn.send_data(stream, data[:room])
            data = data[room:]
            self.transport.write(self.conn.data_to_send())

    async def answer(self, stream):
        path = self.heads[stream].get(b":path", b"").decode()
        body = json.loads(self.bodies.pop(stream) or b"{}")
        claude = "/v1/messages" in path
        if claude:
            content = body["messages"][0]["content"]
            prompt = content if isinstance(content, str) else "".join(p.get("text", "") for p in content)
        else:
            prompt = body["contents"][0]["parts"][0]["text"]
        answer = json.dumps({"names": [{"n": n, "name": name_of(n)} for n in asked_numbers(prompt)]})
        self.conn.send_headers(stream, [(":status", "200"), ("content-type", "text/event-stream")])
        self.transport.write(self.conn.data_to_send())
        begun = time.monotonic()
        gap = 1.0 / SPEED
        token, first = 0, None
        for counts, piece in (claude_events if claude else gemini_events)(answer):
            if counts:
                due = begun + FIRST_MS / 1000.0 + gap * token
                token += 1
                await asyncio.sleep(max(0.0, due - time.monotonic()))
                first = first or time.monotonic()
            await self.send(stream, piece)
        self.conn.end_stream(stream)
        self.transport.write(self.conn.data_to_send())
        print("first %.2f" % (first - self.start), flush=True)
        print("last %.2f" % (time.monotonic() - self.start), flush=True)


async def main():
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(CERT, KEY)
    context.set_alpn_protocols(["h2"])
    server = await asyncio.get_running_loop().create_server(Connection, "127.0.0.1", 0, ssl=context)
    with open(PORT_FILE, "w") as f:
        f.write(str(server.sockets[0].getsockname()[1]))
    await server.serve_forever()


asyncio.run(main())
