"""The staff app's and the booking site's calls as the load scripts of bench/
make them: one TLS connection and one REST session per Client, from a local
address of its own when given one (a loopback address of 127.0.0.0/8), with
the app's DataSnap user on every call. Imported by login_parallel_load.py and
login_flood_load.py; a Client is used by one thread at a time.
"""
import base64
import http.client
import ssl

MOBILE = "Basic " + base64.b64encode(b"ZEKT:").decode()


def context(ca):
    c = ssl.create_default_context(cafile=ca)
    c.check_hostname = False
    return c


class Client:
    """One connection and one REST session, as one app."""

    def __init__(self, port, ca, limit, source=None):
        self.port, self.context, self.limit = port, context(ca), limit
        self.source = (source, 0) if source else None
        self.conn = None
        self.session = None

    def get(self, path):
        if self.conn is None:
            self.conn = http.client.HTTPSConnection("127.0.0.1", self.port, timeout=self.limit, context=self.context,
                                                    source_address=self.source)
        headers = {"Authorization": MOBILE}
        if self.session:
            headers["Pragma"] = "dssession=" + self.session
        try:
            self.conn.request("GET", "/cloud/service/TCorvanaSvc/" + path, headers=headers)
            r = self.conn.getresponse()
            body = r.read().decode("utf-8", "replace")
        except Exception:
            self.close()
            raise
        pragma = r.getheader("Pragma") or ""
        if pragma.startswith("dssession="):
            self.session = pragma[len("dssession="):].split(",")[0]
        return r.status, body

    def close(self):
        if self.conn is not None:
            self.conn.close()
            self.conn = None
