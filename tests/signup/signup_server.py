"""A tiny stand-in for the sign-up server, started by the sign-up tests.

Usage: signup_server.py CONFIG.json WORKDIR
Listens on 127.0.0.1 (a free port), writes the port to WORKDIR/port once listening, and appends
each request it reads to WORKDIR/requests.jsonl as {"method", "path", "headers", "body"} with the
body as latin-1 text (so the exact bytes survive). CONFIG says how to answer:
  status, body, contentType   the answer (mode "answer", the default)
  mode    "answer" | "silent" (read the request, never answer) | "endless" (status line, then a
          body that never ends) | "redirect" (answer `status` with a Location header)
  location   the Location of a redirect answer
  delayMs    wait this long before answering
  cert, key  serve https with this certificate
"""
import json, os, socket, ssl, sys, threading, time

config = json.load(open(sys.argv[1]))
work = sys.argv[2]
record_lock = threading.Lock()

context = None
if config.get("cert"):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(config["cert"], config["key"])


def record(entry):
    with record_lock:
        with open(os.path.join(work, "requests.jsonl"), "a") as f:
            f.write(json.dumps(entry) + "\n")


def read_request(stream):
    request_line = stream.readline().decode("latin-1").rstrip("\r\n")
    if not request_line:
        return None
    method, path, _ = request_line.split(" ", 2)
    headers = []
    while True:
        line = stream.readline().decode("latin-1")
        if line in ("\r\n", "\n", ""):
            break
        name, value = line.rstrip("\r\n").split(":", 1)
        headers.append([name, value.strip()])
    length = next((int(v) for n, v in headers if n.lower() == "content-length"), 0)
    body = stream.read(length) if length else b""
    return {"method": method, "path": path, "headers": headers, "body": body.decode("latin-1")}


def handle(conn):
    try:
        if context is not None:
            conn = context.wrap_socket(conn, server_side=True)
        stream = conn.makefile("rb")
        request = read_request(stream)
        if request is None:
            return
        record(request)
        mode = config.get("mode", "answer")
        if mode == "silent":
            time.sleep(3600)
        time.sleep(config.get("delayMs", 0) / 1000.0)
        status = config.get("status", 200)
        head = "HTTP/1.1 %d Answer\r\nConnection: close\r\n" % status
        if mode == "endless":
            conn.sendall((head + "Content-Type: text/plain\r\n\r\n").encode())
            chunk = b"x" * 16384
            while True:
                conn.sendall(chunk)
        body = config.get("body", "").encode("utf-8")
        if mode == "redirect":
            head += "Location: %s\r\n" % config["location"]
        head += "Content-Type: %s\r\nContent-Length: %d\r\n\r\n" % (config.get("contentType", "application/json"), len(body))
        conn.sendall(head.encode() + body)
        conn.close()
    except (OSError, ValueError, ssl.SSLError):
        pass


def leave_with_the_test():
    # A test that crashes cannot stop its server: follow it out.
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


threading.Thread(target=leave_with_the_test, daemon=True).start()

server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(16)
with open(os.path.join(work, "port.tmp"), "w") as f:
    f.write(str(server.getsockname()[1]))
os.rename(os.path.join(work, "port.tmp"), os.path.join(work, "port"))

while True:
    connection, _ = server.accept()
    threading.Thread(target=handle, args=(connection,), daemon=True).start()
